// Painting: one pass over the rows in view into the widget's back buffer
// (Qt double-buffers every widget and flushes it in one block), so a device
// operation writing byte after byte does not flicker.
#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/qt_convert.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel::hexedit {

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// One row's text in fixed buffers: no allocation per byte or per row.
struct RowText {
    char16_t hex[3 * kMaxRowBytes + 1];
    char16_t ascii[kMaxRowBytes + 1];

    void fillHex(const std::uint8_t* bytes, std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            hex[3 * i] = kHexDigits[bytes[i] >> 4];
            hex[3 * i + 1] = kHexDigits[bytes[i] & 0xF];
            hex[3 * i + 2] = u' ';
        }
    }
    void fillAscii(const std::uint8_t* bytes, std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            ascii[i] = (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? char16_t(bytes[i]) : u'.';
    }
};

QString view(const char16_t* text, std::uint32_t from, std::uint32_t count)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text + from), qsizetype(count));
}

} // namespace

void CHexEditBase::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setFont(m_font);
    if (m_layoutDirty) RecalcLayout();

    p.fillRect(viewport()->rect(), colorFromRef(m_windowBack));
    const PixelRect& d = m_layout.dataRect;
    p.setClipRect(QRect(QPoint(d.left - 2, d.top), QPoint(d.right + 1, d.bottom - 1)));

    if (m_length > 0) {
        const std::uint32_t rb = m_layout.rowBytes;
        const std::uint64_t first = std::uint64_t(m_layout.topRow) * rb;
        if (first < m_length) {
            const std::uint64_t shownEnd = first + std::uint64_t(m_layout.visibleRows) * rb;
            const std::uint32_t lastFirst = std::uint32_t(std::min<std::uint64_t>(shownEnd, m_length - 1));
            if (m_showAddress) paintAddressColumn(p, std::uint32_t(first), lastFirst);
            paintHexColumn(p, std::uint32_t(first), lastFirst);
            if (m_showAscii) paintAsciiColumn(p, std::uint32_t(first), lastFirst);
        }
    }

    if (m_caretShown) {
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
    const int ascent = QFontMetrics(m_font).ascent();
    p.fillRect(QRect(x, d.top, int(m_addressDigits) * cw, d.height()), colorFromRef(m_addrBack));
    p.setPen(colorFromRef(m_addrText));
    const int digits = int(std::min<std::uint32_t>(m_addressDigits, 31));
    int y = d.top;
    for (std::uint64_t row = firstByte; row <= lastFirst; row += m_layout.rowBytes, y += lh)
        p.drawText(x, y + ascent, QStringLiteral("%1").arg(std::uint32_t(row), digits, 16, QLatin1Char('0')).toUpper());
}

void CHexEditBase::paintHexColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst)
{
    const PixelRect& d = m_layout.dataRect;
    const std::uint32_t rb = m_layout.rowBytes;
    const int cw = m_layout.charWidth, lh = m_layout.lineHeight;
    const int x = d.left + m_layout.hexX - int(m_layout.scrollX);
    const int ascent = QFontMetrics(m_font).ascent();
    p.fillRect(QRect(x, d.top, (3 * int(rb) - 1) * cw, d.height()), colorFromRef(m_hexBack));

    const QColor normal = colorFromRef(m_hexText), marked = colorFromRef(m_markText);
    const bool focused = hasFocus();
    const bool drawSelection = HasSelection() && (focused || (m_style & kHesMultiline));
    RowText text;
    int y = d.top;
    for (std::uint64_t rowFirst = firstByte; rowFirst <= lastFirst; rowFirst += rb, y += lh) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(rb, m_length - rowFirst));
        text.fillHex(m_data.data() + rowFirst, n);

        // Runs of bytes with the same colour; per byte when glyph widths vary.
        std::uint32_t i = 0;
        while (i < n) {
            const bool isMarked = IsMarked(std::uint32_t(rowFirst + i));
            std::uint32_t j = i + 1;
            if (m_uniformAdvance)
                while (j < n && IsMarked(std::uint32_t(rowFirst + j)) == isMarked) ++j;
            p.setPen(isMarked ? marked : normal);
            p.drawText(x + 3 * cw * int(i), y + ascent, view(text.hex, 3 * i, 3 * (j - i) - 1));
            i = j;
        }

        if (!drawSelection) continue;
        const std::uint64_t rowLast = rowFirst + n - 1;
        if (m_selEnd < rowFirst || m_selStart > rowLast) continue;
        const std::uint32_t s = m_selStart < rowFirst ? 0 : 3 * std::uint32_t(m_selStart - rowFirst);
        const std::uint32_t e = m_selEnd > rowLast ? 3 * (n - 1) + 2 : 3 * std::uint32_t(m_selEnd - rowFirst) + 2;
        p.fillRect(QRect(QPoint(x + int(s) * cw, y + 1), QPoint(x + int(e) * cw, y + lh - 1)),
                   selectionBackground(focused));
        p.setPen(selectionText(focused));
        if (m_uniformAdvance) {
            p.drawText(x + int(s) * cw, y + ascent, view(text.hex, s, e - s));
        } else {
            for (std::uint32_t c = s; c < e; ++c)
                p.drawText(x + int(c) * cw, y + ascent, view(text.hex, c, 1));
        }
    }
}

void CHexEditBase::paintAsciiColumn(QPainter& p, std::uint32_t firstByte, std::uint32_t lastFirst)
{
    const PixelRect& d = m_layout.dataRect;
    const std::uint32_t rb = m_layout.rowBytes;
    const int cw = m_layout.charWidth, lh = m_layout.lineHeight;
    const int x = d.left + m_layout.asciiX - int(m_layout.scrollX);
    const int ascent = QFontMetrics(m_font).ascent();
    p.fillRect(QRect(x, d.top, m_layout.asciiWidth, d.height()), colorFromRef(m_asciiBack));
    p.setPen(colorFromRef(m_asciiText));
    RowText text;
    int y = d.top;
    for (std::uint64_t rowFirst = firstByte; rowFirst <= lastFirst; rowFirst += rb, y += lh) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(rb, m_length - rowFirst));
        text.fillAscii(m_data.data() + rowFirst, n);
        if (m_uniformAdvance) {
            p.drawText(x, y + ascent, view(text.ascii, 0, n));
        } else {
            for (std::uint32_t c = 0; c < n; ++c) p.drawText(x + int(c) * cw, y + ascent, view(text.ascii, c, 1));
        }
    }
}

} // namespace quorvel::hexedit
