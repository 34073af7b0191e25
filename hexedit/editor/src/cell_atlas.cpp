#include "quorvel/hexedit/cell_atlas.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace quorvel::hexedit {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kMaxStrips = 16; // colour pairs in use at once are few

int devicePixels(qreal logical, qreal ratio) { return std::max(1, int(std::ceil(logical * ratio - 1e-6))); }
} // namespace

int glyphLineHeight(const QFont& font)
{
    const QFontMetrics fm(font);
    int below = fm.descent();
    for (const char c : {'_', 'g', 'j', 'p', 'q', 'y', '|', ',', ';'})
        below = std::max(below, fm.boundingRect(QLatin1Char(c)).bottom() + 1);
    // One pixel more than the ink needs: at a fractional screen scale the
    // glyph is drawn at the device's resolution and may reach that far.
    return std::max(fm.height(), fm.ascent() + below + (below > fm.descent() ? 1 : 0));
}

void CellAtlas::reset(const QFont& font, int charWidth, int lineHeight, qreal pixelRatio)
{
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
    if (m_ratio == ratio && font == m_font && charWidth == m_charWidth && lineHeight == m_lineHeight)
        return; // the strips drawn so far still fit
    m_strips.clear();
    m_font = font;
    m_charWidth = std::max(charWidth, 1);
    m_lineHeight = std::max(lineHeight, 1);
    m_ascent = QFontMetrics(font).ascent();
    m_ratio = ratio;
    m_deviceChar = std::max(1, qRound(m_charWidth * ratio));
    m_deviceAscii = devicePixels(m_charWidth, ratio);
    m_devicePair = std::max(devicePixels(2 * m_charWidth, ratio), m_deviceChar + m_deviceAscii);
    m_deviceHeight = devicePixels(m_lineHeight, ratio);
}

QImage CellAtlas::strip(Kind kind, QRgb text, QRgb back, QRgb topLine)
{
    for (const Strip& s : m_strips)
        if (s.kind == kind && s.text == text && s.back == back && s.topLine == topLine) return s.image;
    if (m_strips.size() >= kMaxStrips) m_strips.erase(m_strips.begin());
    m_strips.push_back(Strip{kind, text, back, topLine, draw(kind, text, back, topLine)});
    return m_strips.back().image;
}

// Each glyph is drawn with the font at the strip's pixel ratio, its origin on
// a whole device pixel: what drawing the character there directly gives.
QImage CellAtlas::draw(Kind kind, QRgb text, QRgb back, QRgb topLine) const
{
    const int w = deviceCellWidth(kind);
    QImage image(256 * w, m_deviceHeight, QImage::Format_RGB32);
    image.fill(back);
    {
        QPainter band(&image);
        band.fillRect(QRect(0, 0, image.width(), std::max(1, qRound(m_ratio))), QColor(topLine));
    }
    image.setDevicePixelRatio(m_ratio);
    {
        QPainter p(&image);
        p.setFont(m_font);
        p.setPen(QColor(text));
        p.setClipRect(QRectF(0, 0, image.width() / m_ratio, m_deviceHeight / m_ratio));
        auto glyph = [&](int deviceX, char c) { p.drawText(QPointF(deviceX / m_ratio, m_ascent), QString(QChar(c))); };
        for (int v = 0; v < 256; ++v) {
            const int x = v * w;
            if (kind == Kind::HexPair) {
                glyph(x, kHexDigits[v >> 4]);
                glyph(x + m_deviceChar, kHexDigits[v & 0xF]);
            } else {
                glyph(x, (v >= 0x20 && v <= 0x7E) ? char(v) : '.');
            }
        }
    }
    image.setDevicePixelRatio(1); // copied 1:1 in device space
    return image;
}

DevicePixelCells::DevicePixelCells(QPainter& p) : m_p(p), m_toDevice(p.deviceTransform())
{
    m_p.save();
    // world x base = device: with this world transform the painter maps onto
    // device pixels one to one.
    m_p.setWorldTransform(m_toDevice.inverted() * m_p.worldTransform());
}

DevicePixelCells::~DevicePixelCells() { m_p.restore(); }

void DevicePixelCells::draw(QPoint logical, const QImage& strip, const QRect& source)
{
    const QPointF at = m_toDevice.map(QPointF(logical));
    m_p.drawImage(QPoint(qRound(at.x()), qRound(at.y())), strip, source);
}

qreal DevicePixelCells::ratioOf(const QPainter& p)
{
    const qreal r = p.deviceTransform().m11();
    return r > 0 ? r : 1;
}

} // namespace quorvel::hexedit
