// The Intel HEX and S-record readers over arbitrary text. A few leading bytes
// choose the reader, the chip size and the empty byte. Properties: an
// accepted file gives exactly the chip's bytes, every refusal has a one-line
// message, and what the reader accepted survives our own writer and reader
// (a round trip gives the same bytes).
#include "fuzz_input.h"
#include "quorvel/hexedit/image_formats.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool srecord = (in.number(1) & 1) != 0;
    // Up to 256 KB (past the 64 KB segment boundary), mostly much smaller so
    // that the round trip stays fast.
    const std::uint32_t raw = in.number(3) & 0x3FFFF;
    const std::uint32_t chipSize = (raw >> (in.number(1) % 12)) + 1;
    const std::uint8_t empty = std::uint8_t(in.number(1));
    const std::string_view text = in.rest();

    const hexedit::LoadResult result = srecord ? hexedit::parseSRecord(text, chipSize, empty)
                                               : hexedit::parseIntelHex(text, chipSize, empty);
    if (!result.ok) {
        if (result.error.empty() || result.error.find('\n') != std::string::npos)
            fuzz::fail("a refusal without a one-line message");
        return 0;
    }
    if (result.bytes.size() != chipSize) fuzz::fail("an accepted file is not the chip's size");
    if (result.dataBytes > chipSize) fuzz::fail("more data bytes than the chip holds");

    const std::string again = srecord ? hexedit::writeSRecord(result.bytes) : hexedit::writeIntelHex(result.bytes);
    const hexedit::LoadResult back = srecord ? hexedit::parseSRecord(again, chipSize, std::uint8_t(~empty))
                                             : hexedit::parseIntelHex(again, chipSize, std::uint8_t(~empty));
    if (!back.ok || back.bytes != result.bytes) fuzz::fail("our writer's output does not read back the same");
    return 0;
}
