// Pre-drawn character cells for painting: every byte's two hex digits (or
// its ASCII character) drawn once per colour pair into an opaque strip, then
// copied into place. Copying a cell is much cheaper than drawing its glyphs,
// and it lands exactly on the character grid whatever the font's advance.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::hexedit {

class CellAtlas {
public:
    enum class Kind { HexPair, Ascii };

    // Drops every strip when the font, the character size or the pixel ratio changed.
    void reset(const QFont& font, int charWidth, int lineHeight, qreal pixelRatio);

    // The strip for this kind and colours. topLine: the colour of the cell's
    // first pixel row (the selection leaves it in the column background).
    // A shared copy: later calls may drop or add strips.
    QImage strip(Kind kind, QRgb text, QRgb back, QRgb topLine);

    int cellWidth(Kind kind) const { return kind == Kind::HexPair ? 2 * m_charWidth : m_charWidth; }
    // Where the cell of value v lies in its strip, in device-independent pixels.
    QRect source(Kind kind, std::uint8_t v) const { return QRect(v * cellWidth(kind), 0, cellWidth(kind), m_lineHeight); }

private:
    struct Strip {
        Kind kind;
        QRgb text, back, topLine;
        QImage image;
    };
    QImage draw(Kind kind, QRgb text, QRgb back, QRgb topLine) const;

    QFont m_font;
    QRawFont m_raw;
    std::array<quint32, 128> m_glyphs{};
    int m_charWidth = 1, m_lineHeight = 1, m_ascent = 0;
    qreal m_ratio = 1;
    std::vector<Strip> m_strips;
};

} // namespace quorvel::hexedit
