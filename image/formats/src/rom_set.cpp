#include "quorvel/image/rom_set.h"

namespace quorvel::image {

std::string laneError(const RomLane& lane) {
    if (lane.chips != 2 && lane.chips != 4) return "a set has 2 or 4 chips, not " + std::to_string(lane.chips);
    if (lane.part >= lane.chips)
        return "part " + std::to_string(lane.part) + " of " + std::to_string(lane.chips) + ": parts count from 0 to " +
               std::to_string(lane.chips - 1);
    if (lane.width != 1 && lane.width != 2) return "a lane is 1 or 2 bytes wide, not " + std::to_string(lane.width);
    return {};
}

std::string setSizeError(const RomLane& lane, std::uint64_t setBytes) {
    const std::uint64_t turn = std::uint64_t(lane.chips) * lane.width;
    if (turn == 0 || setBytes % turn == 0) return {};
    return "a set of " + std::to_string(setBytes) + " bytes does not divide into " + std::to_string(lane.chips) +
           " chips taking " + std::to_string(lane.width) + (lane.width == 1 ? " byte" : " bytes") +
           " in turn: it must be a multiple of " + std::to_string(turn);
}

std::string laneName(const RomLane& lane) {
    const std::string part = "part " + std::to_string(lane.part) + " of " + std::to_string(lane.chips);
    if (lane.chips == 2 && lane.width == 1) return (lane.part == 0 ? "even chip, " : "odd chip, ") + part;
    return lane.width == 2 ? part + " in 16-bit words" : part;
}

std::vector<std::uint8_t> splitLane(std::span<const std::uint8_t> whole, const RomLane& lane) {
    const std::size_t stride = std::size_t(lane.chips) * lane.width;
    std::vector<std::uint8_t> chip;
    chip.reserve(whole.size() / lane.chips);
    for (std::size_t at = std::size_t(lane.part) * lane.width; at + lane.width <= whole.size(); at += stride)
        chip.insert(chip.end(), whole.begin() + std::ptrdiff_t(at), whole.begin() + std::ptrdiff_t(at + lane.width));
    return chip;
}

void mergeLane(std::span<std::uint8_t> whole, std::span<const std::uint8_t> chip, const RomLane& lane) {
    const std::size_t stride = std::size_t(lane.chips) * lane.width;
    std::size_t from = 0;
    for (std::size_t at = std::size_t(lane.part) * lane.width; at + lane.width <= whole.size() && from < chip.size();
         at += stride)
        for (unsigned b = 0; b < lane.width && from < chip.size(); ++b) whole[at + b] = chip[from++];
}

} // namespace quorvel::image
