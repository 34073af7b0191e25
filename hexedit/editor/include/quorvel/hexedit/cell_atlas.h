// Pre-drawn character cells for painting: every byte's two hex digits (or
// its ASCII character) drawn once per colour pair into an opaque strip, then
// copied into place. Copying a cell is much cheaper than drawing its glyphs,
// and it lands exactly on the character grid whatever the font's advance.
//
// Strips are made in device pixels for one pixel ratio (the screen's, or the
// image's the editor is rendered into) and copied 1:1 onto whole device
// pixels (DevicePixelCells), so every glyph is whole and sharp at ratios
// such as 1.25, 1.5, 2 and 3.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace quorvel::hexedit {

// The height of a row of the editor in the font: the font's height, or more
// where a glyph reaches further below the baseline than the font's descent
// says (the underscore of many fonts), so that no cell cuts a glyph off.
int glyphLineHeight(const QFont& font);

class CellAtlas {
public:
    enum class Kind { HexPair, Ascii };

    // Drops every strip when the font, the character size or the pixel ratio changed.
    void reset(const QFont& font, int charWidth, int lineHeight, qreal pixelRatio);
    qreal pixelRatio() const { return m_ratio; }

    // The strip for this kind and colours, in device pixels (its own pixel
    // ratio is 1). topLine: the colour of the cell's first logical pixel row
    // (the selection leaves it in the column background).
    // A shared copy: later calls may drop or add strips.
    QImage strip(Kind kind, QRgb text, QRgb back, QRgb topLine);

    // Where the cell of value v lies in its strip, in device pixels.
    QRect source(Kind kind, std::uint8_t v) const
    {
        const int w = deviceCellWidth(kind);
        return QRect(v * w, 0, w, m_deviceHeight);
    }
    // Device x of the second digit of a pair within its cell: one character
    // on, rounded to a whole device pixel.
    int secondDigitX() const { return m_deviceChar; }
    int deviceCellWidth(Kind kind) const { return kind == Kind::HexPair ? m_devicePair : m_deviceAscii; }
    int deviceHeight() const { return m_deviceHeight; }

private:
    struct Strip {
        Kind kind;
        QRgb text, back, topLine;
        QImage image;
    };
    QImage draw(Kind kind, QRgb text, QRgb back, QRgb topLine) const;

    QFont m_font;
    int m_charWidth = 1, m_lineHeight = 1, m_ascent = 0;
    qreal m_ratio = 0;
    int m_deviceChar = 1, m_devicePair = 2, m_deviceAscii = 1, m_deviceHeight = 1;
    std::vector<Strip> m_strips;
};

// For its lifetime, the painter draws in device pixels; draw() puts a cell's
// top-left corner, given in the painter's logical coordinates, on the
// nearest whole device pixel and copies the cell 1:1.
class DevicePixelCells {
public:
    explicit DevicePixelCells(QPainter& p);
    ~DevicePixelCells();
    DevicePixelCells(const DevicePixelCells&) = delete;
    DevicePixelCells& operator=(const DevicePixelCells&) = delete;

    void draw(QPoint logical, const QImage& strip, const QRect& source);

    // The ratio of logical to device pixels the painter has: the screen's,
    // or that of the image it renders into.
    static qreal ratioOf(const QPainter& p);

private:
    QPainter& m_p;
    QTransform m_toDevice;
};

} // namespace quorvel::hexedit
