#include "quorvel/hexedit/clipboard_format.h"

#include <algorithm>

namespace quorvel::hexedit {

std::vector<std::uint8_t> encodeBinaryBlock(const std::uint8_t* bytes, std::uint32_t n)
{
    std::vector<std::uint8_t> block(std::size_t(n) + 4);
    for (int i = 0; i < 4; ++i) block[std::size_t(i)] = std::uint8_t(n >> (8 * i));
    if (n > 0) std::copy(bytes, bytes + n, block.begin() + 4);
    return block;
}

std::optional<BinaryBlock> decodeBinaryBlock(const std::uint8_t* block, std::size_t size)
{
    if (!block || size < 4) return std::nullopt;
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i) count |= std::uint32_t(block[i]) << (8 * i);
    const std::size_t following = size - 4;
    if (count > following) count = std::uint32_t(following);
    return BinaryBlock{block + 4, count};
}

std::uint32_t pasteCount(std::uint32_t p, std::uint32_t n, std::uint32_t length)
{
    if (p >= length) return 0;
    if (std::uint64_t(p) + n >= length || n >= length) n = length - p;
    return n;
}

std::string formatCopyText(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t firstColumn,
                           std::uint32_t rowBytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (n == 0 || rowBytes == 0) return text;
    const bool asInView = std::uint64_t(n) > std::uint64_t(rowBytes) + 1;
    std::uint32_t column = asInView ? firstColumn % rowBytes : 0;
    text.reserve(std::size_t(n) * 3 + 3 * column + n / rowBytes + 2);
    text.append(std::size_t(3) * column, ' ');
    for (std::uint32_t i = 0; i < n; ++i) {
        if (column > 0 && i > 0) text.push_back(' '); // the indent stands before the first byte
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
        if (++column == rowBytes) {
            text.push_back('\n');
            column = 0;
        }
    }
    if (column != 0) text.push_back('\n');
    return text;
}

} // namespace quorvel::hexedit
