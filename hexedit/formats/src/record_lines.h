// What the Intel HEX and S-record readers share: walking the text line by
// line, decoding a line's hex digits, and storing data into the image with
// the bounds checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/hexedit/image_formats.h"

namespace quorvel::hexedit::detail {

// Splits text into lines (LF, CR LF or CR), with blanks at both ends removed.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    // False at the end of the text.
    bool next(std::string_view& line);
    unsigned lineNumber() const { return m_line; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    unsigned m_line = 0;
};

// Decodes the hex digit pairs of digits into bytes. Empty string on success,
// else what is wrong ("odd number of hex digits", "'x' is not a hex digit").
std::string decodeHexPairs(std::string_view digits, std::vector<std::uint8_t>& bytes);

// The image being filled, with the checks every data record goes through.
class ImageFill {
public:
    ImageFill(std::uint32_t chipSize, std::uint8_t emptyByte) : m_bytes(chipSize, emptyByte) {}
    // Empty string when stored; else why not (past 4 GiB, beyond the chip).
    std::string store(std::uint64_t address, const std::uint8_t* data, std::size_t length);
    LoadResult finish(ImageFormat format);

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_dataBytes = 0;
};

LoadResult lineError(unsigned line, const std::string& what);
std::string hexText(std::uint64_t value);  // "0x1F"

}  // namespace quorvel::hexedit::detail
