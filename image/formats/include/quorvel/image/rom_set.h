// ROM sets: boards with a 16- or 32-bit bus hold their program in two or
// four 8-bit chips, each taking every Nth byte (or every Nth 16-bit word) of
// the image. A lane is one chip's share; split takes it out of the whole
// image, merge puts it back.
//
//   RomLane even{2, 0, 1};                        // the even bytes of a 16-bit set
//   chip = splitLane(whole, even);                // whole.size() / 2 bytes
//   mergeLane(whole, chip, even);                 // and back
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel::image {

struct RomLane {
    unsigned chips = 1; // N: 2 or 4 chips in the set (1: no set)
    unsigned part = 0;  // K: this chip, counted from 0
    unsigned width = 1; // bytes each chip takes in turn: 1 or 2
};

// "" when the lane is one this program handles, else what is wrong.
std::string laneError(const RomLane& lane);

// How messages name the lane: "even chip, part 0 of 2", "part 3 of 4",
// "part 1 of 2 in 16-bit words".
std::string laneName(const RomLane& lane);

// The whole image's size for one chip of chipSize bytes.
inline std::uint64_t setSize(const RomLane& lane, std::uint32_t chipSize) {
    return std::uint64_t(chipSize) * lane.chips;
}

// "" when a set of setBytes bytes divides into the lane's chips, each taking
// width bytes in turn; else both figures.
std::string setSizeError(const RomLane& lane, std::uint64_t setBytes);

// Lane K of whole; whole.size() must be a multiple of chips × width.
std::vector<std::uint8_t> splitLane(std::span<const std::uint8_t> whole, const RomLane& lane);

// Puts chip into lane K of whole, leaving the other lanes as they are;
// whole.size() must be chip.size() × chips.
void mergeLane(std::span<std::uint8_t> whole, std::span<const std::uint8_t> chip, const RomLane& lane);

} // namespace quorvel::image
