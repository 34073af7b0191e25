// Image files for one chip of a ROM set: lane K of a set file is read for the
// chip (--split), or the chip goes into lane K of a set file (--merge). With
// no lane they are the plain loader and saver.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_set.h"

namespace quorvel::image {

// The chip's chipSize bytes from file: all of it, or lane K of a set file
// that holds chips × chipSize bytes (said so when it does not; longRaw says
// whether a longer raw set file gives its first bytes).
LoadResult loadChipImage(const std::string& file, std::uint32_t chipSize, std::uint8_t emptyByte,
                         std::optional<ImageFormat> format, const std::optional<RomLane>& split,
                         LongRawFile longRaw = LongRawFile::Refuse, const ReadOptions& read = {});

// Writes the chip's bytes to file: the whole of it, or into lane K of the set
// file, which is read first when it exists (it must be chips × the chip's
// size) and made of emptyByte otherwise. One atomic replace either way.
// base: the file address of the image's first byte (see saveImage). "-":
// standard output, with the other lanes made of emptyByte.
SaveResult saveChipImage(const std::string& file, std::span<const std::uint8_t> chip, ImageFormat format,
                         std::uint8_t emptyByte, const std::optional<RomLane>& merge, std::uint32_t base = 0);

// " (even chip, part 0 of 2)" for messages; "" without a lane.
std::string laneSuffix(const std::optional<RomLane>& lane);

} // namespace quorvel::image
