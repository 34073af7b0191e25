// The tokenizer and number rules of chip list files (<NAME>.cfg).
//
// Key mode: blanks (codes 0-32 and 128-255) are skipped, a ";" starts a
// comment to the end of the line, "=" is a token of its own, anything else
// is a key that runs up to the next "=" (line feeds included).
// Value mode: blanks are skipped, then the value runs to the end of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvel::host {

inline constexpr std::size_t kMaxCfgToken = 1023;

enum class CfgMode { Key, Value };

class CfgTokenizer {
public:
    // The text ends at its first NUL, as a C string would. The tokenizer
    // keeps a view: the text must outlive it.
    explicit CfgTokenizer(std::string_view text);

    // The next token, cut to 1023 characters (the rest of a longer one is
    // passed over). False, with eof() set, when only blanks are left.
    bool readCfgToken(CfgMode mode, std::string_view& token);

    bool eof() const { return m_eof; }
    std::size_t position() const { return m_pos; }
    void setPosition(std::size_t pos) { m_pos = pos; }
    // Where the last token began (to step back in front of a key).
    std::size_t tokenStart() const { return m_tokenStart; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_tokenStart = 0;
    bool m_eof = false;
};

// A number as the C library's strtol(text, &end, 0) reads it: blanks, a sign,
// "0x" hexadecimal, a leading 0 octal, else decimal. value wraps at 32 bits;
// suffix is the index of the first character not read (the whole text, when
// no digit was found, as strtol leaves it). negative and overflow let a
// caller refuse what wrapping would turn into another number.
struct CfgNumber {
    std::uint32_t value;
    std::size_t suffix;
    bool negative = false; // a "-" before digits that are not all 0
    bool overflow = false; // the digits need more than 32 bits
};
CfgNumber readCfgNumber(std::string_view text);

// A decimal number as atoi reads it (blanks, a sign, digits), wrapping at 32 bits.
std::uint32_t readCfgDecimal(std::string_view text);


} // namespace quorvel::host
