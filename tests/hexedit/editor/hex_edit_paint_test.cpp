// What the editor draws, read back from a grabbed image.
#include "editor_fixture.h"
#include "quorvel/hexedit/qt_convert.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvel::hexedit;
using quorvel::hexedit::test::ShownEditor;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr std::uint32_t kGreen = 0x00C000;

struct PaintFixture : ::testing::Test {
    ShownEditor s;

    void SetUp() override
    {
        CHexEditBase& e = *s.editor;
        e.SetAddressDigits(6, false);
        e.ShowAddress(true, false);
        e.ShowAscii(true, false);
        e.SetBytesPerRow(16, false, false);
        e.SetAddressColors(kWhite, kBlack, false);
        e.SetHexColors(kWhite, kBlack, false);
        e.SetAsciiColors(kWhite, kBlack, false);
        e.SetBackgroundColor(kWhite, false);
        e.SetHighlightColors(0xFF00FF, kWhite, kRed, true);
        s.setViewportSize(100 * s.cw, 8 * s.lh + 10);
    }

    QImage grab() { return s.editor->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The two-digit cell of a byte in the hex column.
    QRect cell(std::uint32_t offset) const
    {
        const HexLayout& l = s.editor->layout();
        const int row = int(offset / l.rowBytes - l.topRow);
        return QRect(hexColumnX(l, offset % l.rowBytes), l.dataRect.top + row * l.lineHeight, 2 * l.charWidth,
                     l.lineHeight);
    }

    static int countNear(const QImage& img, const QRect& r, const QColor& c, int tolerance = 40)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                    std::abs(p.blue() - c.blue()) <= tolerance)
                    ++n;
            }
        return n;
    }
};

TEST_F(PaintFixture, MarkedByteIsDrawnInTheHighlightColour)
{
    s.fill(256, 0x88);
    s.editor->SetMark(5, true, true);
    const QImage img = grab();
    EXPECT_GT(countNear(img, cell(5), colorFromRef(kRed)), 4);
    EXPECT_EQ(countNear(img, cell(4), colorFromRef(kRed)), 0);
    EXPECT_EQ(countNear(img, cell(6), colorFromRef(kRed)), 0);
    EXPECT_GT(countNear(img, cell(4), colorFromRef(kBlack)), 4);

    // A new highlight colour applies at the next paint.
    s.editor->SetHighlightColors(0xFF00FF, kWhite, kGreen, true);
    const QImage again = grab();
    EXPECT_GT(countNear(again, cell(5), colorFromRef(kGreen)), 4);
    EXPECT_EQ(countNear(again, cell(5), colorFromRef(kRed)), 0);
}

TEST_F(PaintFixture, SelectedBytesShowTheSelectionColoursEvenWhenMarked)
{
    s.fill(256, 0x88);
    s.editor->SetMark(9, true, false);
    s.editor->SetSelection(8, 9, false, true);
    const QImage img = grab();
    const QColor back = s.editor->selectionBackground(s.editor->hasFocus());
    ASSERT_NE(back, colorFromRef(kWhite));
    const QRect selected = cell(8).adjusted(0, 1, 0, 0);
    // Mostly selection background (the digits cover a little of it).
    EXPECT_GT(countNear(img, selected, back, 8), selected.width() * selected.height() / 2);
    EXPECT_EQ(countNear(img, cell(9), colorFromRef(kRed)), 0);
    EXPECT_EQ(countNear(img, cell(7), back, 8), 0);
    EXPECT_EQ(countNear(img, cell(10), back, 8), 0);
}

TEST_F(PaintFixture, LastPartialRowStandsUnderTheRowsAbove)
{
    s.fill(20, 0x5A); // row 1 holds 4 bytes
    s.editor->SetCaret(10, true); // a caret (with focus) stays out of the compared cells
    const QImage img = grab();
    for (std::uint32_t column = 0; column < 4; ++column) {
        const QImage above = img.copy(cell(column));
        const QImage below = img.copy(cell(16 + column));
        EXPECT_EQ(above, below) << "column " << column;
        EXPECT_GT(countNear(below, below.rect(), colorFromRef(kBlack)), 4);
    }
    // Nothing is drawn after the last byte.
    EXPECT_EQ(countNear(img, cell(20), colorFromRef(kBlack)), 0);
}

TEST_F(PaintFixture, AddressAndAsciiColumnsAreDrawn)
{
    s.editor->SetAddressColors(kWhite, kRed, false);
    s.editor->SetAsciiColors(kWhite, kGreen, false);
    s.fill(64, 0x41);
    const QImage img = grab();
    const HexLayout& l = s.editor->layout();
    const QRect addr(l.dataRect.left, l.dataRect.top + l.lineHeight, 6 * l.charWidth, l.lineHeight);
    const QRect ascii(l.dataRect.left + l.asciiX, l.dataRect.top, l.asciiWidth, l.lineHeight);
    EXPECT_GT(countNear(img, addr, colorFromRef(kRed)), 4);
    EXPECT_GT(countNear(img, ascii, colorFromRef(kGreen)), 4);
    // Only the rows in view: row 4 and below of a 4-row image stay empty.
    const QRect belowImage(l.dataRect.left, l.dataRect.top + 4 * l.lineHeight, l.dataRect.width(), l.lineHeight);
    EXPECT_EQ(countNear(img, belowImage, colorFromRef(kBlack)), 0);
    EXPECT_EQ(countNear(img, belowImage, colorFromRef(kRed)), 0);
}

// The editor rendered into an image of a device pixel ratio, as a screen of
// that scale shows it: every cell holds its own two digits, whole, exactly
// as the same font draws them directly on whole device pixels (the second
// digit one character on, rounded to a device pixel).
TEST_F(PaintFixture, CellsAreTheGlyphsDrawnDirectlyAtEveryPixelRatio)
{
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(0xFF - 37 * i);
    bytes[16] = 0xFF;
    bytes[17] = 0x0A;
    s.editor->SetData(bytes.data(), std::uint32_t(bytes.size()), true);
    s.editor->SetCaret(63, true); // the caret stays out of the compared rows
    s.settle();
    const HexLayout& l = s.editor->layout();
    const QFont font = s.editor->GetEditorFont();
    const int ascent = QFontMetrics(font).ascent();
    const char* digits = "0123456789ABCDEF";

    // The viewport alone, and the whole window: there the viewport sits a
    // frame's width in, which at 1.5 is half a device pixel.
    QWidget* const targets[] = {s.editor->viewport(), s.window.get()};
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0, 1.5})
    for (QWidget* target : targets) {
        SCOPED_TRACE(ratio);
        SCOPED_TRACE(target == s.window.get() ? "window" : "viewport");
        const QSize size = target->size();
        QImage img(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                   QImage::Format_RGB32);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::gray);
        target->render(&img);
        img.setDevicePixelRatio(1);
        const QPoint inTarget = s.editor->viewport()->mapTo(target, QPoint(0, 0));
        if (target == s.window.get()) {
            ASSERT_GT(inTarget.x(), 0);
        }

        const int charStep = qRound(l.charWidth * ratio);
        const QSize cellSize(int(2 * l.charWidth * ratio), int(l.lineHeight * ratio));
        for (std::uint32_t offset = 16; offset < 48; ++offset) {
            SCOPED_TRACE(offset);
            const int row = int(offset / l.rowBytes - l.topRow);
            const QPoint logical(hexColumnX(l, offset % l.rowBytes), l.dataRect.top + row * l.lineHeight);
            const QPoint device(qRound((inTarget.x() + logical.x()) * ratio), qRound((inTarget.y() + logical.y()) * ratio));

            QImage direct(cellSize, QImage::Format_RGB32);
            direct.fill(colorFromRef(kWhite));
            direct.setDevicePixelRatio(ratio);
            {
                QPainter p(&direct);
                p.setFont(font);
                p.setPen(colorFromRef(kBlack));
                p.drawText(QPointF(0, ascent), QString(QChar(digits[bytes[offset] >> 4])));
                p.drawText(QPointF(charStep / ratio, ascent), QString(QChar(digits[bytes[offset] & 0xF])));
            }
            direct.setDevicePixelRatio(1);
            const QImage drawn = img.copy(QRect(device, cellSize));
            ASSERT_GT(countNear(direct, direct.rect(), colorFromRef(kBlack)), 4); // the font has ink
            EXPECT_EQ(drawn, direct);
        }
    }
}

} // namespace

namespace {

// Dark pixels of an image: the ink of black text on white.
int inkIn(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ++n;
    return n;
}

} // namespace

// At fractional screen scales each ASCII cell holds the whole glyph: the
// same glyph drawn without a cell around it has no ink the cell lacks.
TEST(GlyphCells, HoldTheWholeGlyphAtFractionalScales)
{
    for (const int pixelSize : {13, 21}) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(pixelSize);
        const QFontMetrics fm(font);
        for (const qreal ratio : {1.0, 1.25, 1.5}) {
            CellAtlas atlas;
            atlas.reset(font, fm.horizontalAdvance(QLatin1Char('0')), glyphLineHeight(font), ratio);
            const QImage strip = atlas.strip(CellAtlas::Kind::Ascii, qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255));
            for (const char c : {'_', 'g', 'y', '|'}) {
                SCOPED_TRACE(std::string(1, c) + " at " + std::to_string(ratio) + ", " + std::to_string(pixelSize) + " px");
                const QRect cell = atlas.source(CellAtlas::Kind::Ascii, std::uint8_t(c));
                // The glyph at the same baseline, with room all round.
                QImage free(cell.width() * 3, cell.height() * 3, QImage::Format_RGB32);
                free.fill(Qt::white);
                free.setDevicePixelRatio(ratio);
                {
                    QPainter p(&free);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    p.drawText(QPointF(cell.width() / ratio, cell.height() / ratio + fm.ascent()), QString(QLatin1Char(c)));
                }
                free.setDevicePixelRatio(1);
                const int whole = inkIn(free, free.rect());
                ASSERT_GT(whole, 0);
                EXPECT_EQ(inkIn(strip, cell), whole) << "the cell cuts the glyph";
                const QRect below(cell.width(), 2 * cell.height(), cell.width(), cell.height());
                EXPECT_EQ(inkIn(free, below), 0) << "ink below the row";
            }
        }
    }
}
