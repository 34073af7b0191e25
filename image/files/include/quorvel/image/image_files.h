// Image files: the raw chip image, exactly the chip's size, no header; and
// Intel HEX or S-record files, known by their name or their contents.
// Failures are told to the user through the host's message box and leave
// everything as it was.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_set.h"

namespace quorvel::image {

// Raw: the first `size` bytes of the file. A file shorter than the chip is
// refused with both sizes; a longer one loads its first bytes and one
// message says the rest was left out. nullopt after "Can't open file: %s
// (why)" or the short-file message.
// Intel HEX / S-record: gaps are emptyByte; a bad record or data beyond the
// chip is refused with its line number. format: the file is read as that,
// whatever its name or contents; none: by its name, else its first bytes.
// With lane, the file is a ROM set of lane->chips images of size bytes and
// the image is lane K of it (writeImageFile then puts the image into lane K
// of the file, keeping the other lanes when the file is there, else filling
// them with emptyByte).
// addressing: the file address of chip address 0 and the overlap rule (a
// later record's warnings are told in one message). When the file's data
// lies wholly in another chip-sized window, the user is asked whether to
// load that window at chip address 0; yes loads it and sets
// addressing->offset to the window.
std::optional<std::vector<std::uint8_t>> readImageFile(const QString& path, std::uint32_t size,
                                                       std::uint8_t emptyByte = 0xFF,
                                                       std::optional<ImageFormat> format = std::nullopt,
                                                       const std::optional<RomLane>& lane = std::nullopt,
                                                       ReadOptions* addressing = nullptr);

// Writes the image into an unnamed file that replaces the target only once
// every byte is on disk, so a failed or short write, a signal or kill -9
// leave an existing file untouched and nothing beside it (a symbolic link
// stays a link to the new file). A device or pipe is written directly.
// Written in format; without one, a name ending in .hex/.ihx/.ihex or
// .s19/.s28/.s37/.srec/.mot is written in that format, any other raw. False
// after "Can't open file: %s" or "Error writing %i bytes" (with the chip size).
// offset: the file address of the first byte in an Intel HEX or S-record
// file (a raw file starts at chip address 0 whatever it is).
bool writeImageFile(const QString& path, const std::uint8_t* data, std::uint32_t size,
                    std::optional<ImageFormat> format = std::nullopt, const std::optional<RomLane>& lane = std::nullopt,
                    std::uint8_t emptyByte = 0xFF, std::uint32_t offset = 0);

} // namespace quorvel::image
