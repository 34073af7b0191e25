// Motorola S-record: "S" type(digit) count(1) address(2, 3 or 4) data
// checksum(1), the bytes as hex digit pairs; count covers address, data and
// checksum; the checksum is the ones' complement of the sum of the others.
#include <cstdio>
#include <new>

#include "quorvel/image/image_formats.h"
#include "record_lines.h"

namespace quorvel::image {

using detail::lineError;

namespace {

// Address bytes of each record type; 0 for a type that does not exist (S4).
constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool isData(int type) { return type >= 1 && type <= 3; }
bool isTermination(int type) { return type >= 7 && type <= 9; }
bool isCount(int type) { return type == 5 || type == 6; }

std::string twoDigits(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

namespace {

LoadResult readSRecord(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte, const ReadOptions& read) {
    detail::LineReader lines(text);
    detail::ImageFill image(chipSize, emptyByte, read);
    std::vector<std::uint8_t> record;
    std::uint32_t dataRecords = 0;  // S1/S2/S3 so far, for the S5/S6 count
    unsigned endLine = 0;           // the termination record's line
    int endType = 0;
    unsigned lastLine = 0;  // the last line with a record
    bool countedLast = false;  // the last record is an S5/S6 that matched
    std::string_view line;
    while (lines.next(line)) {
        const unsigned n = lines.lineNumber();
        if (detail::isSkipped(line)) continue;
        if (endLine != 0) {
            if (!detail::isTrailer(line))
                return image.fail(n, "data after the termination record (S" + std::to_string(endType) + ") on line " +
                                        std::to_string(endLine));
            continue;
        }
        lastLine = n;
        countedLast = false;
        if (line.front() != 'S' && line.front() != 's') return image.fail(n, "an S-record starts with 'S'");
        if (line.size() < 2 || line[1] < '0' || line[1] > '9')
            return image.fail(n, "'S' must be followed by the record type digit");
        const int type = line[1] - '0';
        const int addressBytes = kAddressBytes[type];
        if (addressBytes == 0) return image.fail(n, "unknown record type S" + std::to_string(type));
        if (std::string why = detail::decodeHexPairs(line.substr(2), record); !why.empty()) return image.fail(n, why);
        if (record.empty()) return image.fail(n, "record has no count byte");
        const std::size_t count = record[0];
        if (record.size() != count + 1)
            return image.fail(n, "record holds " + std::to_string(record.size() - 1) + " bytes after its count, the count says " +
                                    std::to_string(count));
        if (count < std::size_t(addressBytes) + 1)
            return image.fail(n, "count " + std::to_string(count) + " too small for an S" + std::to_string(type) +
                                    " record");
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < record.size(); ++i) sum += record[i];
        const unsigned expected = ~sum & 0xFF;
        if (record.back() != expected)
            return image.fail(n, "bad checksum " + twoDigits(record.back()) + ", should be " + twoDigits(expected));
        std::uint64_t address = 0;
        for (int i = 0; i < addressBytes; ++i) address = (address << 8) | record[1 + i];
        if (isTermination(type)) {
            endLine = n;
            endType = type;
            continue;
        }
        if (isCount(type)) {
            if (address != dataRecords)
                return image.fail(n, "the S" + std::to_string(type) + " record counts " + std::to_string(address) +
                                        " data records, the file has " + std::to_string(dataRecords) + " before it");
            countedLast = true;
            continue;
        }
        if (!isData(type)) continue;  // S0 header
        ++dataRecords;
        const std::size_t length = count - addressBytes - 1;
        if (std::string why = image.store(address, record.data() + 1 + addressBytes, length, n); !why.empty())
            return image.fail(n, why);
    }
    if (lastLine == 0) return detail::noImage("the file is empty");
    if (image.empty()) {
        const unsigned blamed = endLine != 0 ? endLine : lastLine;
        return image.fail(blamed, "no data records: the file holds no image");
    }
    // A file cut at a line boundary looks whole but for its last record; a
    // count that matches every data record shows that nothing is missing.
    if (endLine == 0 && !countedLast)
        return image.fail(lastLine, "the file ends without its termination record (S7, S8 or S9) and no S5/S6 count "
                                    "shows it complete; it may be cut short");
    return image.finish(ImageFormat::SRecord);
}

}  // namespace

LoadResult parseSRecord(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte,
                        const ReadOptions& read) {
    try {
        return readSRecord(text, chipSize, emptyByte, read);
    } catch (const std::bad_alloc&) {
        return detail::outOfMemory(chipSize);
    }
}

std::string writeSRecord(std::span<const std::uint8_t> bytes, std::uint32_t base) {
    // The smallest address width that reaches every byte.
    const std::uint64_t top = std::uint64_t(base) + bytes.size();
    const int dataType = top <= 0x10000 ? 1 : top <= 0x1000000 ? 2 : 3;
    const int addressBytes = kAddressBytes[dataType];
    std::string out;
    out.reserve(bytes.size() * 3 + 64);
    auto emit = [&out](int type, int addressBytes, std::uint32_t address, const std::uint8_t* data, std::size_t length) {
        char text[16];
        const unsigned count = unsigned(addressBytes + length + 1);
        unsigned sum = count;
        std::snprintf(text, sizeof text, "S%d%02X", type, count);
        out += text;
        for (int i = addressBytes - 1; i >= 0; --i) {
            const unsigned byte = (address >> (8 * i)) & 0xFF;
            std::snprintf(text, sizeof text, "%02X", byte);
            out += text;
            sum += byte;
        }
        for (std::size_t i = 0; i < length; ++i) {
            std::snprintf(text, sizeof text, "%02X", data[i]);
            out += text;
            sum += data[i];
        }
        std::snprintf(text, sizeof text, "%02X\n", ~sum & 0xFF);
        out += text;
    };
    static constexpr std::uint8_t kHeader[] = {'q', 'u', 'o', 'r', 'v', 'e', 'l'};
    emit(0, 2, 0, kHeader, sizeof kHeader);
    constexpr std::size_t kPerRecord = 16;
    std::uint32_t records = 0;
    for (std::size_t address = 0; address < bytes.size(); address += kPerRecord, ++records)
        emit(dataType, addressBytes, std::uint32_t(base + address), bytes.data() + address,
             std::min(kPerRecord, bytes.size() - address));
    if (records <= 0xFFFF)
        emit(5, 2, records, nullptr, 0);
    else if (records <= 0xFFFFFF)
        emit(6, 3, records, nullptr, 0);
    emit(10 - dataType, addressBytes, 0, nullptr, 0);  // S9, S8 or S7 with start address 0
    return out;
}

}  // namespace quorvel::image
