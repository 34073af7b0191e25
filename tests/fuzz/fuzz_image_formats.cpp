// The Intel HEX and S-record readers over arbitrary text. A few leading bytes
// choose the reader, the chip size, the offset, the overlap rule and the
// empty byte. Properties: an accepted file gives exactly the chip's bytes and
// holds data, an accepted Intel HEX file ends with its end-of-file record and
// an S-record file with its termination or count record, every refusal and
// warning is one line, an offset offered for data outside the chip loads the
// data inside it, and what the reader accepted survives our own writer (at
// the same offset) and reader.
#include <cctype>

#include "fuzz_input.h"
#include "quorvel/image/image_formats.h"

using namespace quorvel;

namespace {

// The last line that holds more than blanks, padding and Ctrl-Z marks, and is
// not a comment.
std::string_view lastRecordLine(std::string_view text) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
        auto padding = [](char c) {
            return std::isspace(static_cast<unsigned char>(c)) || c == '\x1A' || c == '\0' || c == '\xFF';
        };
        while (!line.empty() && padding(line.front())) line.remove_prefix(1);
        while (!line.empty() && padding(line.back())) line.remove_suffix(1);
        if (!line.empty() && line.front() != '#' && line.front() != ';') last = line;
        start = end + 1;
    }
    return last;
}

bool endsAnSRecordFile(std::string_view line) {
    return line.size() >= 2 && (line[0] == 'S' || line[0] == 's') && std::string_view("56789").find(line[1]) != std::string_view::npos;
}

bool outsideTheChip(const std::string& error) {
    return error.find("beyond the chip") != std::string::npos || error.find("below the offset") != std::string::npos;
}

// ":00" count, any offset, type "01".
bool isEndOfFileRecord(std::string_view line) {
    return line.size() >= 9 && line[0] == ':' && line[1] == '0' && line[2] == '0' && line[7] == '0' && line[8] == '1';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint32_t kind = in.number(1);
    const bool srecord = (kind & 1) != 0;
    // Up to 256 KB (past the 64 KB segment boundary), mostly much smaller so
    // that the round trip stays fast. The bits above pick the offset: mostly
    // none, else small steps that records hit, or 4 KB steps.
    const std::uint32_t sizeAndOffset = in.number(3);
    const std::uint32_t raw = sizeAndOffset & 0x3FFFF;
    const std::uint32_t chipSize = (raw >> (in.number(1) % 12)) + 1;
    const std::uint8_t empty = std::uint8_t(in.number(1));
    const std::string_view text = in.rest();
    const std::uint32_t choice = (sizeAndOffset >> 18) & 0x3F;
    image::ReadOptions read;
    read.offset = choice >= 48 ? (choice - 48) * 0x1000u : choice >= 32 ? (choice - 32) * 0x10u : 0;
    read.overlap = (kind & 2) != 0 ? image::Overlap::LastWins : image::Overlap::Refuse;
    auto parse = [&](std::string_view body, const image::ReadOptions& how, std::uint8_t fill) {
        return srecord ? image::parseSRecord(body, chipSize, fill, how) : image::parseIntelHex(body, chipSize, fill, how);
    };

    const image::LoadResult result = parse(text, read, empty);
    if (!result.ok) {
        if (result.error.empty() || result.error.find('\n') != std::string::npos)
            fuzz::fail("a refusal without a one-line message");
        if (result.suggestedOffset) {
            image::ReadOptions moved = read;
            moved.offset = *result.suggestedOffset;
            const image::LoadResult again = parse(text, moved, empty);
            if (!again.ok && outsideTheChip(again.error)) fuzz::fail("the offered offset leaves data outside the chip");
        }
        return 0;
    }
    if (!result.warnings.empty() && read.overlap == image::Overlap::Refuse) fuzz::fail("a warning without --overlap last");
    for (const std::string& warning : result.warnings)
        if (warning.empty() || warning.find('\n') != std::string::npos) fuzz::fail("a warning that is not one line");
    if (result.bytes.size() != chipSize) fuzz::fail("an accepted file is not the chip's size");
    if (result.dataBytes > chipSize) fuzz::fail("more data bytes than the chip holds");
    if (result.dataBytes == 0) fuzz::fail("a file without data is accepted");
    if (!srecord && !isEndOfFileRecord(lastRecordLine(text))) fuzz::fail("an Intel HEX file without its end is accepted");
    if (srecord && !endsAnSRecordFile(lastRecordLine(text))) fuzz::fail("an S-record file that may be cut short is accepted");

    const std::string again = srecord ? image::writeSRecord(result.bytes, read.offset)
                                      : image::writeIntelHex(result.bytes, read.offset);
    const image::LoadResult back = parse(again, read, std::uint8_t(~empty));
    if (!back.ok || back.bytes != result.bytes) fuzz::fail("our writer's output does not read back the same");
    return 0;
}
