// The editor's geometry, checked on plain pixel sizes.
#include "quorvel/hexedit/hex_layout.h"

#include <gtest/gtest.h>

#include <utility>

#include "case_name.h"

using namespace quorvel::hexedit;

namespace {

HexLayoutInput base(int dataWidth, int dataHeight)
{
    HexLayoutInput in;
    in.clientWidth = dataWidth + 2 * kMargin;
    in.clientHeight = dataHeight + 2 * kMargin;
    in.charWidth = 8;
    in.lineHeight = 16;
    return in;
}

struct RowBytesCase {
    const char* what;
    int dataWidth;
    bool showAddress, showAscii, fit, multiline;
    std::uint32_t bytesPerRow, length;
    int charWidth;
    std::uint32_t expectRowBytes;
    int expectAddrWidth;
};

class RowBytes : public ::testing::TestWithParam<RowBytesCase> {};

TEST_P(RowBytes, FollowTheWidthAndTheSettings)
{
    const RowBytesCase& c = GetParam();
    HexLayoutInput in = base(c.dataWidth, 160);
    in.addressDigits = 6;
    in.showAddress = c.showAddress;
    in.showAscii = c.showAscii;
    in.autoRowBytes = c.fit;
    in.multiline = c.multiline;
    if (!c.multiline) in.clientWidth = c.dataWidth;
    in.bytesPerRow = c.bytesPerRow;
    in.length = c.length;
    in.charWidth = c.charWidth;
    const HexLayout l = computeHexLayout(in);
    EXPECT_EQ(l.rowBytes, c.expectRowBytes) << c.what;
    EXPECT_EQ(l.addrWidth, c.expectAddrWidth) << c.what;
    EXPECT_EQ(l.hexX, l.addrWidth) << c.what;
    EXPECT_EQ(l.hexWidth, (3 * int(l.rowBytes) - 1) * c.charWidth + columnGap(c.charWidth)) << c.what;
    if (c.showAscii) {
        EXPECT_EQ(l.asciiX, l.hexX + l.hexWidth) << c.what;
        EXPECT_EQ(l.asciiWidth, int(l.rowBytes) * c.charWidth) << c.what;
    } else {
        EXPECT_EQ(l.asciiX, 0) << c.what;
        EXPECT_EQ(l.asciiWidth, 0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RowBytes, ::testing::Values(
    // 600 - 53 - 5 = 542 = 16 x 32 + 30, and 30 >= 24 fits one more byte
    RowBytesCase{"fit with address and ascii", 600, true, true, true, true, 16, 1000, 8, 17, 53},
    // 547 = 22 x 24 + 19, and 19 >= 16
    RowBytesCase{"fit without ascii", 600, true, false, true, true, 16, 1000, 8, 23, 53},
    // 542 - 23 = 519 = 16 x 32 + 7: the rounding byte does not fit
    RowBytesCase{"fit, no room for the last byte", 577, true, true, true, true, 16, 1000, 8, 16, 53},
    RowBytesCase{"fixed count", 600, false, true, false, true, 16, 1000, 8, 16, 0},
    RowBytesCase{"too narrow for one byte", 10, true, true, true, true, 16, 1000, 8, 1, 53},
    RowBytesCase{"zero bytes per row becomes one", 600, false, false, false, true, 0, 1000, 8, 1, 0},
    // one-pixel characters on a wide window would give 1000 bytes a row
    RowBytesCase{"fit capped at 341", 4000, false, false, true, true, 16, 100000, 1, kMaxRowBytes, 0},
    RowBytesCase{"single row holds the image", 600, false, false, false, false, 16, 100, 8, 100, 0},
    RowBytesCase{"single row capped at 341", 600, false, false, false, false, 16, 100000, 8, kMaxRowBytes, 0},
    RowBytesCase{"single row of an empty image", 600, false, false, false, false, 16, 0, 8, 1, 0}), quorvel::test::CaseName());

TEST(HexLayout, ColumnGapsGrowWithTheFont)
{
    // The default fonts keep the 5-pixel gap; a 15-pixel "0" gets 10.
    for (const auto& [cw, gap] : {std::pair{1, 5}, std::pair{8, 5}, std::pair{9, 6}, std::pair{15, 10}, std::pair{30, 20}}) {
        HexLayoutInput in = base(2000, 160);
        in.charWidth = cw;
        in.addressDigits = 6;
        in.showAddress = true;
        in.showAscii = true;
        in.length = 1000;
        const HexLayout l = computeHexLayout(in);
        EXPECT_EQ(columnGap(cw), gap) << cw;
        EXPECT_EQ(l.hexX - (l.addrX + 6 * cw), gap) << cw;                       // address to first byte
        EXPECT_EQ(l.asciiX - (l.hexX + (3 * int(l.rowBytes) - 1) * cw), gap) << cw; // last byte to ASCII
    }
}

TEST(HexLayout, RowsOfAPartlyVisibleLastRow)
{
    // 100 pixels of 16-pixel rows: 6 whole rows and 4 pixels of a seventh.
    HexLayout l = computeHexLayout(base(600, 100));
    EXPECT_EQ(l.fullRows, 6);
    EXPECT_EQ(l.visibleRows, 7);
    EXPECT_EQ(l.lastRowHeight, 4);

    l = computeHexLayout(base(600, 96));
    EXPECT_EQ(l.fullRows, 6);
    EXPECT_EQ(l.visibleRows, 6);
    EXPECT_EQ(l.lastRowHeight, 16);
}

TEST(HexLayout, VerticalLimitAndTopRowLowered)
{
    HexLayoutInput in = base(600, 160); // 10 whole rows
    in.length = 1000;
    in.bytesPerRow = 16;
    in.topRow = 80;
    HexLayout l = computeHexLayout(in);
    EXPECT_EQ(l.rowCount, 63u);
    EXPECT_EQ(l.maxTopRow, 53u);
    EXPECT_EQ(l.topRow, 53u);

    in.length = 100; // shorter than one screen
    l = computeHexLayout(in);
    EXPECT_EQ(l.maxTopRow, 0u);
    EXPECT_EQ(l.topRow, 0u);
}

TEST(HexLayout, HorizontalLimitFromTheContentWidth)
{
    HexLayoutInput in = base(200, 160);
    in.length = 64;
    in.bytesPerRow = 16;
    in.showAscii = true;
    in.scrollX = 5000;
    HexLayout l = computeHexLayout(in);
    // hex text 47 x 8 = 376, gap 5, ascii 128: 509 wide in 200
    EXPECT_EQ(l.contentRight, 509);
    EXPECT_EQ(l.maxScrollX, 309u);
    EXPECT_EQ(l.scrollX, 309u);

    in.clientWidth = 600;
    l = computeHexLayout(in);
    EXPECT_EQ(l.maxScrollX, 0u);
    EXPECT_EQ(l.scrollX, 0u);
}

TEST(HexLayout, MarginsCollapseOnATinyWindow)
{
    HexLayoutInput in = base(0, 0);
    in.clientWidth = 6;
    in.clientHeight = 3;
    const HexLayout l = computeHexLayout(in);
    EXPECT_EQ(l.dataRect, (PixelRect{5, 5, 5, 5}));
    EXPECT_EQ(l.fullRows, 0);
    EXPECT_FALSE(caretBox(l, 0, true).has_value());
}

TEST(HexLayout, SingleRowStyleHasNoMargin)
{
    HexLayoutInput in = base(0, 0);
    in.multiline = false;
    in.clientWidth = 300;
    in.clientHeight = 20;
    in.length = 10;
    EXPECT_EQ(computeHexLayout(in).dataRect, (PixelRect{0, 0, 300, 20}));
}

struct CaretCase {
    const char* what;
    std::uint32_t topRow, scrollX, offset;
    bool high;
    bool shown;
    PixelRect box;
};

class Caret : public ::testing::TestWithParam<CaretCase> {};

TEST_P(Caret, BlockOverTheDigit)
{
    const CaretCase& c = GetParam();
    HexLayoutInput in = base(200, 100); // 6 whole rows + 4 pixels; data rect 5..205
    in.length = 1000;
    in.bytesPerRow = 16;
    in.topRow = c.topRow;
    in.scrollX = c.scrollX;
    const HexLayout l = computeHexLayout(in);
    const auto box = caretBox(l, c.offset, c.high);
    ASSERT_EQ(box.has_value(), c.shown) << c.what;
    if (box) {
        EXPECT_EQ(*box, c.box) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Caret, ::testing::Values(
    CaretCase{"first byte, high digit", 0, 0, 0, true, true, {5, 6, 13, 21}},
    CaretCase{"byte 2 of row 1, low digit", 0, 0, 18, false, true, {5 + 8 * 7, 22, 5 + 8 * 8, 37}},
    CaretCase{"last, partly visible row: 3 pixels high", 0, 0, 6 * 16, true, true, {5, 6 + 96, 13, 6 + 96 + 3}},
    CaretCase{"row below the view", 0, 0, 7 * 16, true, false, {}},
    CaretCase{"row above the view", 2, 0, 16, true, false, {}},
    CaretCase{"scrolled into view", 1, 0, 7 * 16, true, true, {5, 6 + 96, 13, 6 + 96 + 3}},
    // x = 5 + 0 - 4 = 1, 2 pixels of slack: cut at 3, right edge stays at 9
    CaretCase{"partly cut off on the left", 0, 4, 0, true, true, {3, 6, 9, 21}},
    CaretCase{"scrolled out on the left", 0, 16, 0, true, false, {}},
    // column 15 low digit: x = 5 + 8 * 46 = 373 > right edge 205
    CaretCase{"beyond the right edge", 0, 0, 15, false, false, {}},
    // column 8 low digit: x = 5 + 200 = 205, w cut to 205 - 205 + 2
    CaretCase{"cut on the right", 0, 0, 8, false, true, {205, 6, 207, 21}}), quorvel::test::CaseName());

struct VisibleCase {
    const char* what;
    std::uint32_t topRow, start, end, expectTop;
};

class MakeVisibleRows : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(MakeVisibleRows, BringTheRangeIntoView)
{
    const VisibleCase& c = GetParam();
    HexLayoutInput in = base(600, 160); // 10 whole rows of 16: P = 160
    in.length = 10000;
    in.topRow = c.topRow;
    EXPECT_EQ(topRowShowing(computeHexLayout(in), c.start, c.end), c.expectTop) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, MakeVisibleRows, ::testing::Values(
    VisibleCase{"already shown", 10, 170, 180, 10},
    VisibleCase{"above the view", 10, 20, 30, 1},
    VisibleCase{"below: the end byte in the last whole row", 0, 300, 305, 10},
    VisibleCase{"covers the view", 10, 100, 400, 10},
    VisibleCase{"longer than a page, starting below the top", 0, 500, 900, 31},
    VisibleCase{"longer than a page, starting above the top", 50, 100, 790, 40}), quorvel::test::CaseName());

TEST(MakeVisibleColumns, ScrollsLeftAndRight)
{
    HexLayoutInput in = base(200, 160); // data 5..205
    in.length = 1000;
    in.bytesPerRow = 16;
    HexLayout l = computeHexLayout(in);
    ASSERT_GT(l.maxScrollX, 0u);
    // column 15: xa = 5 + 360 = 365, xb = 381 >= 205: offset 0 + 381 - 200
    EXPECT_EQ(scrollXShowing(l, 15, 15), 181u);
    EXPECT_EQ(scrollXShowing(l, 3, 3), 0u); // already shown

    in.scrollX = 181;
    l = computeHexLayout(in);
    // column 0: xa = 5 - 181 < 5, xb < 205: back to 0
    EXPECT_EQ(scrollXShowing(l, 16, 16), 0u);
}

} // namespace
