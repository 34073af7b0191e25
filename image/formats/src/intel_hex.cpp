// Intel HEX: ":" count(1) offset(2) type(1) data(count) checksum(1), the
// bytes as hex digit pairs; the checksum makes the line's bytes sum to 0.
#include <algorithm>
#include <cstdio>
#include <new>

#include "quorvel/image/image_formats.h"
#include "record_lines.h"

namespace quorvel::image {

using detail::hexText;
using detail::lineError;

namespace {

enum : std::uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kExtendedSegment = 0x02,  // base = value * 16
    kStartSegment = 0x03,     // CS:IP of the start; nothing to store
    kExtendedLinear = 0x04,   // base = value << 16
    kStartLinear = 0x05,      // EIP of the start; nothing to store
};

// The data length each non-data record type must have.
int requiredLength(std::uint8_t type) {
    switch (type) {
    case kEndOfFile: return 0;
    case kExtendedSegment:
    case kExtendedLinear: return 2;
    case kStartSegment:
    case kStartLinear: return 4;
    default: return -1;
    }
}

std::string twoDigits(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

namespace {

LoadResult readIntelHex(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte,
                        const ReadOptions& read) {
    detail::LineReader lines(text);
    detail::ImageFill image(chipSize, emptyByte, read);
    std::vector<std::uint8_t> record;
    std::uint64_t base = 0;
    bool segmented = false;  // the base came from a type 02 record
    unsigned endLine = 0;    // the end-of-file record's line
    unsigned lastLine = 0;   // the last line with a record
    std::string_view line;
    while (lines.next(line)) {
        const unsigned n = lines.lineNumber();
        if (detail::isSkipped(line)) continue;
        if (endLine != 0) {
            if (!detail::isTrailer(line))
                return image.fail(n, "data after the end-of-file record on line " + std::to_string(endLine));
            continue;
        }
        lastLine = n;
        if (line.front() != ':') return image.fail(n, "an Intel HEX record starts with ':'");
        if (std::string why = detail::decodeHexPairs(line.substr(1), record); !why.empty()) return image.fail(n, why);
        if (record.size() < 5) return image.fail(n, "record too short (" + std::to_string(record.size()) + " bytes)");
        const std::size_t count = record[0];
        if (record.size() != count + 5)
            return image.fail(n, "record holds " + std::to_string(record.size() - 5) + " data bytes, its count says " +
                                    std::to_string(count));
        unsigned sum = 0;
        for (std::uint8_t byte : record) sum += byte;
        if ((sum & 0xFF) != 0) {
            const unsigned expected = (0x100 - ((sum - record.back()) & 0xFF)) & 0xFF;
            return image.fail(n, "bad checksum " + twoDigits(record.back()) + ", should be " + twoDigits(expected));
        }
        const std::uint8_t type = record[3];
        const std::uint32_t offset = (std::uint32_t(record[1]) << 8) | record[2];
        const std::uint8_t* data = record.data() + 4;
        if (type == kData) {
            // Under a segment base the offset wraps within the 64 KB segment.
            const std::size_t first = segmented ? std::min<std::size_t>(count, 0x10000 - offset) : count;
            std::string why = image.store(base + offset, data, first, n);
            if (why.empty() && first < count) why = image.store(base, data + first, count - first, n);
            if (!why.empty()) return image.fail(n, why);
            continue;
        }
        const int length = requiredLength(type);
        if (length < 0) return image.fail(n, "unknown record type " + twoDigits(type));
        if (int(count) != length)
            return image.fail(n, "record type " + twoDigits(type) + " needs " + std::to_string(length) +
                                    " data bytes, not " + std::to_string(count));
        if (type == kEndOfFile) {
            endLine = n;
            continue;
        }
        const std::uint32_t value = (std::uint32_t(data[0]) << 8) | data[1];
        if (type == kExtendedSegment) {
            base = std::uint64_t(value) << 4;
            segmented = true;
        }
        if (type == kExtendedLinear) {
            base = std::uint64_t(value) << 16;
            segmented = false;
        }
    }
    if (lastLine == 0) return detail::noImage("the file is empty");
    if (endLine == 0)
        return image.fail(lastLine, "the file ends without its end-of-file record (:00000001FF); it may be cut short");
    if (image.empty()) return image.fail(endLine, "the end-of-file record comes before any data: the file holds no image");
    return image.finish(ImageFormat::IntelHex);
}

}  // namespace

LoadResult parseIntelHex(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte,
                         const ReadOptions& read) {
    try {
        return readIntelHex(text, chipSize, emptyByte, read);
    } catch (const std::bad_alloc&) {
        return detail::outOfMemory(chipSize);
    }
}

std::string writeIntelHex(std::span<const std::uint8_t> bytes, std::uint32_t base) {
    std::string out;
    out.reserve(bytes.size() * 3 + 64);
    auto emit = [&out](std::uint8_t type, std::uint16_t offset, const std::uint8_t* data, std::size_t count) {
        char text[16];
        unsigned sum = unsigned(count) + (offset >> 8) + (offset & 0xFF) + type;
        std::snprintf(text, sizeof text, ":%02X%04X%02X", unsigned(count), unsigned(offset), unsigned(type));
        out += text;
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(text, sizeof text, "%02X", data[i]);
            out += text;
            sum += data[i];
        }
        std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += text;
    };
    constexpr std::size_t kPerRecord = 16;
    std::uint64_t upper = 0;  // the linear base in force
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint64_t address = std::uint64_t(base) + at;
        if (address >> 16 != upper) {
            upper = address >> 16;
            const std::uint8_t value[2] = {std::uint8_t(upper >> 8), std::uint8_t(upper)};
            emit(kExtendedLinear, 0, value, 2);
        }
        // A record never crosses a 64 KB boundary (an unaligned base).
        const std::size_t toBoundary = std::size_t(0x10000 - (address & 0xFFFF));
        const std::size_t count = std::min({kPerRecord, bytes.size() - at, toBoundary});
        emit(kData, std::uint16_t(address & 0xFFFF), bytes.data() + at, count);
        at += count;
    }
    emit(kEndOfFile, 0, nullptr, 0);
    return out;
}

}  // namespace quorvel::image
