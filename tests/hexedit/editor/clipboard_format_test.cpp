// The clipboard blocks on byte arrays: the binary block as it may come from
// any program, the paste clamping and the text layout of Copy.
#include "quorvel/hexedit/clipboard_format.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "case_name.h"

using namespace quorvel::hexedit;

namespace {

struct DecodeCase {
    const char* what;
    std::vector<std::uint8_t> block;
    bool decodes;
    std::uint32_t count;
};

class DecodeBinaryBlock : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBinaryBlock, NeverCountsPastTheBlock)
{
    const DecodeCase& c = GetParam();
    // A copy of exactly the block's size, so reading past it is caught.
    std::vector<std::uint8_t> exact(c.block);
    const auto got = decodeBinaryBlock(exact.empty() ? nullptr : exact.data(), exact.size());
    ASSERT_EQ(got.has_value(), c.decodes);
    if (!got) return;
    EXPECT_EQ(got->count, c.count);
    EXPECT_EQ(got->bytes, exact.data() + 4);
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < got->count; ++i) sum += got->bytes[i];
    EXPECT_EQ(sum, std::accumulate(exact.begin() + 4, exact.begin() + 4 + c.count, 0u));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DecodeBinaryBlock,
    ::testing::Values(DecodeCase{"empty", {}, false, 0}, DecodeCase{"three bytes", {3, 0, 0}, false, 0},
                      DecodeCase{"count zero", {0, 0, 0, 0}, true, 0},
                      DecodeCase{"count as the bytes", {3, 0, 0, 0, 7, 8, 9}, true, 3},
                      DecodeCase{"count little endian", {2, 1, 0, 0, 1, 2}, true, 2},
                      DecodeCase{"count larger than what follows", {10, 0, 0, 0, 1, 2, 3, 4}, true, 4},
                      DecodeCase{"count FFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 5, 6, 7}, true, 3},
                      DecodeCase{"count FFFFFFFF alone", {0xFF, 0xFF, 0xFF, 0xFF}, true, 0},
                      DecodeCase{"bytes beyond the count", {1, 0, 0, 0, 0xAA, 0xBB}, true, 1}),
    quorvel::test::CaseName{});

TEST(EncodeBinaryBlock, CountLittleEndianThenTheBytes)
{
    std::vector<std::uint8_t> bytes(0x0104);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    const auto block = encodeBinaryBlock(bytes.data(), std::uint32_t(bytes.size()));
    ASSERT_EQ(block.size(), bytes.size() + 4);
    EXPECT_EQ((std::vector<std::uint8_t>(block.begin(), block.begin() + 4)), (std::vector<std::uint8_t>{4, 1, 0, 0}));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin() + 4));
    const auto back = decodeBinaryBlock(block.data(), block.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 0x0104u);

    EXPECT_EQ(encodeBinaryBlock(nullptr, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

struct PasteCase {
    const char* what;
    std::uint32_t p, n, length, expected;
};

class PasteCount : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteCount, OverwritesAndNeverGrows)
{
    const PasteCase& c = GetParam();
    EXPECT_EQ(pasteCount(c.p, c.n, c.length), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteCount,
    ::testing::Values(PasteCase{"ten bytes four before the end", 996, 10, 1000, 4},
                      PasteCase{"fits", 10, 50, 1000, 50}, PasteCase{"ends at the end", 990, 10, 1000, 10},
                      PasteCase{"count zero", 5, 0, 1000, 0}, PasteCase{"count as the image", 0, 1000, 1000, 1000},
                      PasteCase{"count larger than the image", 100, 5000, 1000, 900},
                      PasteCase{"count FFFFFFFF", 0, 0xFFFFFFFF, 1000, 1000},
                      PasteCase{"count FFFFFFFF near the top", 0xFFFFFFF0, 0xFFFFFFFF, 0xFFFFFFFF, 0xF},
                      PasteCase{"last byte", 999, 1, 1000, 1}),
    quorvel::test::CaseName{});

std::string hexRun(std::uint32_t from, std::uint32_t count)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i) s += ' ';
        s += digits[((from + i) >> 4) & 15];
        s += digits[(from + i) & 15];
    }
    return s;
}

struct TextCase {
    const char* what;
    std::uint32_t first, n, rowBytes;
    std::string expected;
};

class CopyText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CopyText, LinesAsInTheView)
{
    const TextCase& c = GetParam();
    std::vector<std::uint8_t> image(512);
    std::iota(image.begin(), image.end(), std::uint8_t(0));
    EXPECT_EQ(formatCopyText(image.data() + c.first, c.n, c.first % c.rowBytes, c.rowBytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyText,
    ::testing::Values(
        TextCase{"sixteen bytes one line", 0, 16, 16, hexRun(0, 16) + "\n"},
        TextCase{"sixteen bytes from column 5 still one line", 5, 16, 16, hexRun(5, 16) + "\n"},
        TextCase{"seventeen bytes a line and one", 3, 17, 16, hexRun(3, 16) + "\n" + hexRun(19, 1) + "\n"},
        TextCase{"twenty bytes from column 3", 3, 20, 16,
                 std::string(9, ' ') + hexRun(3, 13) + "\n" + hexRun(16, 7) + "\n"},
        TextCase{"eighteen bytes from column 0", 0, 18, 16, hexRun(0, 16) + "\n" + hexRun(16, 2) + "\n"},
        TextCase{"three rows from the last column", 15, 34, 16,
                 std::string(45, ' ') + hexRun(15, 1) + "\n" + hexRun(16, 16) + "\n" + hexRun(32, 16) + "\n" +
                     hexRun(48, 1) + "\n"},
        TextCase{"one byte upper case", 0xAB, 1, 16, "AB\n"},
        TextCase{"one byte a row", 7, 3, 1, "07\n08\n09\n"}),
    quorvel::test::CaseName{});

TEST(CopyText, SixteenBytesAreFortySevenCharacters)
{
    std::vector<std::uint8_t> bytes(16, 0xFF);
    const std::string text = formatCopyText(bytes.data(), 16, 0, 16);
    ASSERT_EQ(text.size(), 48u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 15);
}

} // namespace
