// The editor's clipboard decoder over arbitrary "BinaryData" blocks (any
// program can put one there): the count is never trusted past the bytes that
// follow it, every byte it hands out lies inside the block, what we encode
// decodes to the same bytes, paste never runs past the image and the copy
// text has one hex pair per byte.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "fuzz_input.h"
#include "quorvel/hexedit/clipboard_format.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<hexedit::BinaryBlock> block = hexedit::decodeBinaryBlock(data, size);
    if (size < 4) {
        if (block) fuzz::fail("a block without room for its count decoded");
        return 0;
    }
    if (!block) fuzz::fail("a block with a count did not decode");
    std::uint32_t stated = 0;
    std::memcpy(&stated, data, 4); // little-endian machines only, as the format
    const std::uint32_t expected = std::uint32_t(std::min<std::uint64_t>(stated, size - 4));
    if (block->count != expected || block->bytes != data + 4) fuzz::fail("the count is not clamped to the block");
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < block->count; ++i) sum += block->bytes[i]; // every byte handed out is readable

    // Paste at some offset of some image.
    fuzz::Input in(data + 4, size - 4);
    const std::uint32_t length = in.number(3) + 1;
    const std::uint32_t at = in.number(3) % length;
    const std::uint32_t fits = hexedit::pasteCount(at, block->count, length);
    if (fits > block->count || std::uint64_t(at) + fits > length) fuzz::fail("paste runs past the image");

    const std::vector<std::uint8_t> encoded = hexedit::encodeBinaryBlock(block->bytes, block->count);
    const auto again = hexedit::decodeBinaryBlock(encoded.data(), encoded.size());
    if (!again || again->count != block->count || !std::equal(block->bytes, block->bytes + block->count, again->bytes))
        fuzz::fail("an encoded block does not decode to its bytes");

    const std::uint32_t rowBytes = 1 + in.number(1) % 64;
    const std::uint32_t firstColumn = in.number(1) % rowBytes;
    const std::uint32_t shown = std::min<std::uint32_t>(block->count, 4096);
    const std::string text = hexedit::formatCopyText(block->bytes, shown, firstColumn, rowBytes);
    const auto hexDigits = std::count_if(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (std::uint64_t(hexDigits) != 2ull * shown) fuzz::fail("the copy text does not hold one hex pair per byte");
    if (shown && text.back() != '\n') fuzz::fail("the copy text does not end its last line");
    return int(sum & 0);
}
