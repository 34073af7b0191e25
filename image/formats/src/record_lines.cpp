#include "record_lines.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::image::detail {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string_view recordText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        const char c = text.back();
        if (c != '\0' && c != '\xFF' && c != '\x1A' && c != '\n' && c != '\r' && !isBlank(c)) break;
        text.remove_suffix(1);
    }
    return text;
}

bool isSkipped(std::string_view line) { return line.empty() || line.front() == '#' || line.front() == ';'; }

bool LineReader::next(std::string_view& line) {
    if (m_pos >= m_text.size()) return false;
    std::size_t end = m_pos;
    while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r') ++end;
    line = m_text.substr(m_pos, end - m_pos);
    // One line end: LF, CR or CR LF.
    if (end < m_text.size() && m_text[end] == '\r') ++end;
    if (end < m_text.size() && m_text[end] == '\n') ++end;
    m_pos = end;
    ++m_line;
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return true;
}

std::string decodeHexPairs(std::string_view digits, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (char c : digits) {
        if (hexValue(c) < 0) {
            const unsigned char u = static_cast<unsigned char>(c);
            char text[48];
            if (u >= 0x20 && u < 0x7F)
                std::snprintf(text, sizeof text, "'%c' is not a hex digit", c);
            else
                std::snprintf(text, sizeof text, "byte 0x%02X is not a hex digit", u);
            return text;
        }
    }
    if (digits.size() % 2 != 0) return "odd number of hex digits";
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
    return {};
}

ImageFill::ImageFill(std::uint32_t chipSize, std::uint8_t emptyByte, const ReadOptions& read)
    : m_bytes(chipSize, emptyByte), m_given(chipSize, false), m_read(read) {}

std::string ImageFill::store(std::uint64_t address, const std::uint8_t* data, std::size_t length, unsigned line) {
    if (length == 0) return {};
    const std::uint64_t end = address + length;
    if (end > (std::uint64_t(1) << 32))
        return "address " + hexText(address) + " + " + std::to_string(length) + " bytes goes past 4 GiB";
    m_low = std::min(m_low, address);
    m_high = std::max(m_high, end - 1);
    const std::uint64_t offset = m_read.offset;
    const std::string size = std::to_string(m_bytes.size());
    if (m_outsideLine == 0 && (address < offset || end - offset > m_bytes.size())) {
        m_outsideLine = line;
        if (address < offset)
            m_outside = "data at " + hexText(address) + " is below the offset " + hexText(offset);
        else if (offset == 0)
            m_outside = "data at " + hexText(address) + " is beyond the chip's " + size + " bytes";
        else
            m_outside = "data at " + hexText(address) + " is beyond the chip's " + size + " bytes from the offset " +
                        hexText(offset);
    }
    if (m_outsideLine != 0) return {};
    const std::uint32_t start = std::uint32_t(address - offset);
    bool given = false;
    for (std::size_t i = 0; i < length && !given; ++i) given = m_given[start + i] && m_bytes[start + i] != data[i];
    if (given)
        if (std::string why = overlap(start, data, length, line); !why.empty()) return why;
    for (std::size_t i = 0; i < length; ++i) {
        m_bytes[start + i] = data[i];
        if (!m_given[start + i]) ++m_dataBytes;
        m_given[start + i] = true;
    }
    if (m_read.overlap == Overlap::LastWins)
        own(start, std::uint32_t(length), line);
    else
        m_records.push_back({start, std::uint32_t(length), line});
    return {};
}

void ImageFill::own(std::uint32_t start, std::uint32_t length, std::uint32_t line) {
    const std::uint32_t end = start + length;
    // A range that starts before and reaches in keeps its head (and its tail past end).
    auto it = m_owners.lower_bound(start);
    if (it != m_owners.begin()) {
        const auto before = std::prev(it);
        if (before->second.end > start) {
            const Owned whole = before->second;
            before->second.end = start;
            if (whole.end > end) m_owners[end] = whole;
        }
    }
    // Ranges that start inside are covered, but for a tail past end.
    it = m_owners.lower_bound(start);
    while (it != m_owners.end() && it->first < end) {
        const Owned range = it->second;
        it = m_owners.erase(it);
        if (range.end > end) {
            m_owners[end] = range;
            break;
        }
    }
    m_owners[start] = {end, line};
}

std::vector<std::uint32_t> ImageFill::linesOf(std::uint32_t start, std::size_t length) const {
    std::vector<std::uint32_t> lines(length, 0);
    std::size_t open = 0;
    for (std::size_t i = 0; i < length; ++i) open += m_given[start + i] ? 1 : 0;
    if (m_read.overlap == Overlap::LastWins) {
        auto it = m_owners.upper_bound(start);
        if (it != m_owners.begin()) --it;
        for (; it != m_owners.end() && it->first < start + length; ++it)
            for (std::uint64_t a = std::max(it->first, start); a < std::min<std::uint64_t>(it->second.end, start + length); ++a)
                lines[a - start] = it->second.line;
        return lines;
    }
    // The latest record that covers a byte gave it its present value.
    for (auto r = m_records.rbegin(); r != m_records.rend() && open > 0; ++r) {
        const std::uint64_t from = std::max<std::uint64_t>(r->start, start);
        const std::uint64_t to = std::min<std::uint64_t>(std::uint64_t(r->start) + r->length, start + length);
        for (std::uint64_t a = from; a < to; ++a)
            if (lines[a - start] == 0 && m_given[a]) {
                lines[a - start] = r->line;
                --open;
            }
    }
    return lines;
}

std::string ImageFill::overlap(std::uint32_t start, const std::uint8_t* data, std::size_t length, unsigned line) {
    const std::vector<std::uint32_t> lines = linesOf(start, length);
    auto differs = [&](std::size_t i) { return m_given[start + i] && m_bytes[start + i] != data[i]; };
    const std::uint64_t base = m_read.offset;
    for (std::size_t i = 0; i < length; ++i) {
        if (!differs(i)) continue;
        if (m_read.overlap == Overlap::Refuse) {
            // The same byte twice is harmless; a different one is a conflict
            // that no order of the records settles.
            char values[64];
            std::snprintf(values, sizeof values, "0x%02X from line %u; this record gives 0x%02X", m_bytes[start + i],
                          unsigned(lines[i]), data[i]);
            return "address " + hexText(base + start + i) + " already holds " + values;
        }
        // One warning per run of bytes that one earlier line gave.
        std::size_t last = i;
        while (last + 1 < length && differs(last + 1) && lines[last + 1] == lines[i]) ++last;
        constexpr std::size_t kWarningsTold = 50;
        if (m_warnings.size() < kWarningsTold) {
            std::string range = hexText(base + start + i);
            if (last > i) range += "-" + hexText(base + start + last);
            m_warnings.push_back("line " + std::to_string(line) + " gives " + range + " other bytes than line " +
                                 std::to_string(lines[i]) + "; the later record's bytes are kept");
        } else {
            ++m_moreWarnings;
        }
        i = last;
    }
    return {};
}

LoadResult ImageFill::fail(unsigned line, const std::string& what) const {
    if (m_outsideLine != 0) return lineError(m_outsideLine, m_outside);
    return lineError(line, what);
}

bool isTrailer(std::string_view line) {
    for (char c : line)
        if (c != '\x1A' && c != '\0' && c != '\xFF') return false;
    return true;
}

LoadResult ImageFill::finish(ImageFormat format) {
    if (m_outsideLine != 0) {
        LoadResult refused = lineError(m_outsideLine, m_outside);
        // All of the data in one chip-sized window: the offset that loads it.
        const std::uint64_t size = m_bytes.size();
        const std::uint64_t window = m_low - m_low % size;
        if (m_high - window < size && window != m_read.offset && window + size <= (std::uint64_t(1) << 32)) {
            refused.suggestedOffset = std::uint32_t(window);
            refused.error += "; all of the file's data, " + hexText(m_low) + "-" + hexText(m_high) +
                             ", lies in the chip-sized window at " + hexText(window);
        }
        return refused;
    }
    LoadResult result;
    result.ok = true;
    result.format = format;
    result.bytes = std::move(m_bytes);
    result.dataBytes = m_dataBytes;
    result.warnings = std::move(m_warnings);
    if (m_moreWarnings != 0)
        result.warnings.push_back("and " + std::to_string(m_moreWarnings) +
                                  " more ranges where a later record gave other bytes");
    return result;
}

LoadResult lineError(unsigned line, const std::string& what) {
    LoadResult result;
    result.error = "line " + std::to_string(line) + ": " + what;
    return result;
}

LoadResult outOfMemory(std::uint64_t bytes) {
    LoadResult result;
    result.error = "not enough memory for an image of " + std::to_string(bytes) + " bytes";
    return result;
}

LoadResult noImage(const std::string& what) {
    LoadResult result;
    result.error = what + "; it holds no image";
    return result;
}

std::string hexText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace quorvel::image::detail
