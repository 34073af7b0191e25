// What the Intel HEX and S-record readers share: walking the text line by
// line, decoding a line's hex digits, and storing data into the image with
// the bounds and overlap checks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/image/image_formats.h"

namespace quorvel::image::detail {

// The text without what tools put around the records: a UTF-8 byte-order
// mark at the start, and padding (NUL, 0xFF, Ctrl-Z, blanks) at the end.
std::string_view recordText(std::string_view text);

// Splits text into lines (LF, CR LF or CR), with blanks at both ends removed.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(recordText(text)) {}
    // False at the end of the text.
    bool next(std::string_view& line);
    unsigned lineNumber() const { return m_line; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    unsigned m_line = 0;
};

// A blank line or a comment ('#' or ';' first): skipped wherever it is.
bool isSkipped(std::string_view line);

// Decodes the hex digit pairs of digits into bytes. Empty string on success,
// else what is wrong ("odd number of hex digits", "'x' is not a hex digit").
std::string decodeHexPairs(std::string_view digits, std::vector<std::uint8_t>& bytes);

// The image being filled, with the checks every data record goes through.
// Memory: the image, a bit per byte and one entry per stored record (the
// line of a byte is only looked up when two records disagree on it).
class ImageFill {
public:
    ImageFill(std::uint32_t chipSize, std::uint8_t emptyByte, const ReadOptions& read);
    // Empty string when stored (or noted as outside the chip: the reading
    // goes on to learn where all the data lies); else why not (past 4 GiB,
    // a byte that an earlier line gave another value). address: the file's;
    // line: the record's line.
    std::string store(std::uint64_t address, const std::uint8_t* data, std::size_t length, unsigned line);
    // No data at all, inside the chip or out.
    bool empty() const { return m_dataBytes == 0 && m_outsideLine == 0; }
    // A refusal at line: the first data outside the chip wins, as it came first.
    LoadResult fail(unsigned line, const std::string& what) const;
    LoadResult finish(ImageFormat format);

private:
    struct Given {
        std::uint32_t start;   // chip address
        std::uint32_t length;
        std::uint32_t line;
    };
    struct Owned {
        std::uint32_t end;  // the range runs from its key to here
        std::uint32_t line;
    };
    // Overlap::LastWins: [start, start + length) now belongs to line.
    void own(std::uint32_t start, std::uint32_t length, std::uint32_t line);
    // For each byte of [start, start + length): the line that last gave it, 0 for none.
    std::vector<std::uint32_t> linesOf(std::uint32_t start, std::size_t length) const;
    std::string overlap(std::uint32_t start, const std::uint8_t* data, std::size_t length, unsigned line);

    std::vector<std::uint8_t> m_bytes;
    std::vector<bool> m_given;     // per byte: some record gave it
    // Who gave a byte: the records in file order (the latest that covers a
    // byte gave it), looked up once when a conflict refuses the file; with
    // Overlap::LastWins, where every conflict is looked up, disjoint ranges
    // and the line that last gave each.
    std::vector<Given> m_records;
    std::map<std::uint32_t, Owned> m_owners;
    ReadOptions m_read;
    std::uint32_t m_dataBytes = 0;  // bytes some record gave
    std::vector<std::string> m_warnings;
    std::uint32_t m_moreWarnings = 0;
    // The first data outside the chip, and the span of all data.
    unsigned m_outsideLine = 0;
    std::string m_outside;
    std::uint64_t m_low = ~std::uint64_t(0), m_high = 0;
};

// What may follow an end record besides blank and comment lines: padding
// (NUL, 0xFF) and the DOS end-of-file mark (Ctrl-Z) that old tools append.
bool isTrailer(std::string_view line);

LoadResult lineError(unsigned line, const std::string& what);
// A file without a line to blame: "<what>; it holds no image".
LoadResult noImage(const std::string& what);
// An image that does not fit in memory.
LoadResult outOfMemory(std::uint64_t bytes);
std::string hexText(std::uint64_t value);  // "0x1F"

}  // namespace quorvel::image::detail
