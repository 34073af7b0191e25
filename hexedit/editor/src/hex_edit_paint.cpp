// Painting: one pass over the rows in view into the widget's back buffer
// (Qt double-buffers every widget and flushes it in one block), so a device
// operation writing byte after byte does not flicker. Every character cell
// is copied from a pre-drawn strip.
#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/qt_convert.h"

#include "quorvel/hexedit/cell_atlas.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel::hexedit {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

void CHexEditBase::prepareCells(qreal pixelRatio)
{
    const QFontMetrics fm(m_font);
    m_cells.reset(m_font, fm.horizontalAdvance(QLatin1Char('0')), glyphLineHeight(m_font),
                  pixelRatio > 0 ? pixelRatio : viewport()->devicePixelRatioF());
}

void CHexEditBase::paintEvent(QPaintEvent*)
{
    m_updatePending = false;
    QPainter p(viewport());
    p.setFont(m_font);
    if (m_layoutDirty) RecalcLayout();
    // The cells are made for the device painted on: the screen the editor is
    // on now, or an image it is rendered into.
    prepareCells(DevicePixelCells::ratioOf(p));

    p.fillRect(viewport()->rect(), colorFromRef(m_windowBack));
    const PixelRect& d = m_layout.dataRect;
    p.setClipRect(QRect(QPoint(d.left - 2, d.top), QPoint(d.right + 1, d.bottom - 1)));

    if (m_image.length() > 0) {
        const std::uint32_t rb = m_layout.rowBytes;
        const std::uint64_t first = std::uint64_t(m_layout.topRow) * rb;
        if (first < m_image.length()) {
            const std::uint64_t shownEnd = first + std::uint64_t(m_layout.visibleRows) * rb;
            const std::uint32_t lastFirst = std::uint32_t(std::min<std::uint64_t>(shownEnd, m_image.length() - 1));
            if (m_showAddress) paintAddressColumn(p, std::uint32_t(first), lastFirst);
            paintHexColumn(p, std::uint32_t(first), lastFirst);
            if (m_showAscii) paintAsciiColumn(p, std::uint32_t(first), lastFirst);
        }
    }

    if (caretDrawn()) {
        // A solid block that inverts what is under it, like a system caret.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(QRect(m_caretRect.left, m_caretRect.top, m_caretRect.width(), m_caretRect.height()), Qt::white);
    }
}

void CHexEditBase::paintAddressColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst)
{
    const PixelRect& d = m_layout.dataRect;
    const int cw = m_layout.charWidth, lh = m_layout.lineHeight;
    const int x = d.left + m_layout.addrX - int(m_layout.scrollX);
    const QColor back = colorFromRef(m_addrBack);
    p.fillRect(QRect(x, d.top, int(m_addressDigits) * cw, d.height()), back);
    using K = CellAtlas::Kind;
    const QImage strip = m_cells.strip(K::Ascii, colorFromRef(m_addrText).rgb(), back.rgb(), back.rgb());
    const int digits = int(std::min<std::uint32_t>(m_addressDigits, 31));
    DevicePixelCells cells(p);
    int y = d.top;
    for (std::uint64_t row = firstByte; row <= lastFirst; row += m_layout.rowBytes, y += lh) {
        std::uint64_t v = row;
        for (int i = digits - 1; i >= 0; --i, v >>= 4)
            cells.draw(QPoint(x + i * cw, y), strip, m_cells.source(K::Ascii, std::uint8_t(kHexDigits[v & 0xF])));
    }
}

void CHexEditBase::paintHexColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst)
{
    const PixelRect& d = m_layout.dataRect;
    const std::uint32_t rb = m_layout.rowBytes;
    const int cw = m_layout.charWidth, lh = m_layout.lineHeight;
    const int x = d.left + m_layout.hexX - int(m_layout.scrollX);
    const QColor back = colorFromRef(m_hexBack);
    p.fillRect(QRect(x, d.top, (3 * int(rb) - 1) * cw, d.height()), back);

    using K = CellAtlas::Kind;
    const QRgb b = back.rgb();
    const QImage normal = m_cells.strip(K::HexPair, colorFromRef(m_hexText).rgb(), b, b);
    const QImage marked = m_cells.strip(K::HexPair, colorFromRef(m_markText).rgb(), b, b);
    const bool focused = hasFocus();
    const bool drawSelection = HasSelection() && (focused || (m_style & kHesMultiline));
    const QColor selBack = selectionBackground(focused);
    const QImage selected = m_cells.strip(K::HexPair, selectionText(focused).rgb(), selBack.rgb(), b);

    auto rowBytes = [&](std::uint64_t rowFirst) { return std::uint32_t(std::min<std::uint64_t>(rb, m_image.length() - rowFirst)); };
    auto rowSelected = [&](std::uint64_t rowFirst) {
        return drawSelection && m_selEnd >= rowFirst && m_selStart <= rowFirst + rowBytes(rowFirst) - 1;
    };
    // The selection's background first (it also covers the blanks between
    // its bytes), then every cell on whole device pixels.
    int y = d.top;
    for (std::uint64_t rowFirst = firstByte; rowFirst <= lastFirst; rowFirst += rb, y += lh) {
        if (!rowSelected(rowFirst)) continue;
        const std::uint32_t n = rowBytes(rowFirst);
        const std::uint64_t rowLast = rowFirst + n - 1;
        const std::uint32_t s0 = m_selStart < rowFirst ? 0 : 3 * std::uint32_t(m_selStart - rowFirst);
        const std::uint32_t e0 = m_selEnd > rowLast ? 3 * (n - 1) + 2 : 3 * std::uint32_t(m_selEnd - rowFirst) + 2;
        p.fillRect(QRect(QPoint(x + int(s0) * cw, y + 1), QPoint(x + int(e0) * cw, y + lh - 1)), selBack);
    }
    DevicePixelCells cells(p);
    y = d.top;
    for (std::uint64_t rowFirst = firstByte; rowFirst <= lastFirst; rowFirst += rb, y += lh) {
        const std::uint32_t n = rowBytes(rowFirst);
        const bool selectedRow = rowSelected(rowFirst);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint64_t offset = rowFirst + i;
            const QImage* strip = IsMarked(std::uint32_t(offset)) ? &marked : &normal;
            if (selectedRow && offset >= m_selStart && offset <= m_selEnd) strip = &selected;
            cells.draw(QPoint(x + 3 * cw * int(i), y), *strip, m_cells.source(K::HexPair, m_image.bytes()[offset]));
        }
    }
}

void CHexEditBase::paintAsciiColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst)
{
    const PixelRect& d = m_layout.dataRect;
    const std::uint32_t rb = m_layout.rowBytes;
    const int cw = m_layout.charWidth, lh = m_layout.lineHeight;
    const int x = d.left + m_layout.asciiX - int(m_layout.scrollX);
    const QColor back = colorFromRef(m_asciiBack);
    p.fillRect(QRect(x, d.top, m_layout.asciiWidth, d.height()), back);
    using K = CellAtlas::Kind;
    const QImage strip = m_cells.strip(K::Ascii, colorFromRef(m_asciiText).rgb(), back.rgb(), back.rgb());
    DevicePixelCells cells(p);
    int y = d.top;
    for (std::uint64_t rowFirst = firstByte; rowFirst <= lastFirst; rowFirst += rb, y += lh) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(rb, m_image.length() - rowFirst));
        for (std::uint32_t i = 0; i < n; ++i)
            cells.draw(QPoint(x + cw * int(i), y), strip, m_cells.source(K::Ascii, m_image.bytes()[rowFirst + i]));
    }
}

} // namespace quorvel::hexedit
