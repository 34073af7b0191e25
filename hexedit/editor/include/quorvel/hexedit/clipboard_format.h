// The editor's two clipboard blocks as plain data: the binary block
// "BinaryData" (a 32-bit little-endian count, then the bytes) and the text
// lines that Copy writes beside it. The binary block on the clipboard comes
// from any program, so decoding never trusts its count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::hexedit {

inline constexpr const char* kBinaryDataFormat = "BinaryData";

// count (little-endian) followed by the n bytes; n + 4 bytes in all.
std::vector<std::uint8_t> encodeBinaryBlock(const std::uint8_t* bytes, std::uint32_t n);

struct BinaryBlock {
    const std::uint8_t* bytes = nullptr; // points into the decoded block
    std::uint32_t count = 0;              // never more than the bytes that follow the count
};

// No value for a block too short to hold the count; otherwise the count is
// limited to the bytes that follow it.
std::optional<BinaryBlock> decodeBinaryBlock(const std::uint8_t* block, std::size_t size);

// How many of n pasted bytes fit from offset p on (p < length): pasting
// overwrites and never grows the image.
std::uint32_t pasteCount(std::uint32_t p, std::uint32_t n, std::uint32_t length);

// The selected bytes as text: upper-case hex pairs separated by one space,
// lines of at most rowBytes bytes, each ending in a line feed. A selection of
// more than rowBytes + 1 bytes is laid out as in the view: the first line is
// indented three spaces per column before firstColumn and ends at the row's
// end. A shorter one is one line of up to rowBytes bytes, the rest (at most
// one byte) a second line.
std::string formatCopyText(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t firstColumn,
                           std::uint32_t rowBytes);

} // namespace quorvel::hexedit
