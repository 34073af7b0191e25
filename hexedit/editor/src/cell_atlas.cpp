#include "quorvel/hexedit/cell_atlas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

namespace quorvel::hexedit {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kMaxStrips = 16; // colour pairs in use at once are few
} // namespace

void CellAtlas::reset(const QFont& font, int charWidth, int lineHeight, qreal pixelRatio)
{
    if (m_raw.isValid() && font == m_font && charWidth == m_charWidth && lineHeight == m_lineHeight &&
        pixelRatio == m_ratio)
        return; // the strips drawn so far still fit
    m_strips.clear();
    m_font = font;
    m_raw = QRawFont::fromFont(font);
    m_charWidth = std::max(charWidth, 1);
    m_lineHeight = std::max(lineHeight, 1);
    m_ascent = QFontMetrics(font).ascent();
    m_ratio = pixelRatio > 0 ? pixelRatio : 1;
    QString all;
    for (int c = 0; c < 128; ++c) all += QChar(c >= 0x20 && c <= 0x7E ? c : '.');
    const QList<quint32> indexes = m_raw.glyphIndexesForString(all);
    m_glyphs.fill(0);
    for (int c = 0; c < 128 && c < indexes.size(); ++c) m_glyphs[std::size_t(c)] = indexes[c];
}

QImage CellAtlas::strip(Kind kind, QRgb text, QRgb back, QRgb topLine)
{
    for (const Strip& s : m_strips)
        if (s.kind == kind && s.text == text && s.back == back && s.topLine == topLine) return s.image;
    if (m_strips.size() >= kMaxStrips) m_strips.erase(m_strips.begin());
    m_strips.push_back(Strip{kind, text, back, topLine, draw(kind, text, back, topLine)});
    return m_strips.back().image;
}

QImage CellAtlas::draw(Kind kind, QRgb text, QRgb back, QRgb topLine) const
{
    const int cw = cellWidth(kind);
    QImage image(QSize(256 * cw, m_lineHeight) * m_ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(m_ratio);
    image.fill(back);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 256 * cw, 1), QColor(topLine));
    p.setPen(QColor(text));

    QList<quint32> indexes;
    QList<QPointF> positions;
    for (int v = 0; v < 256; ++v) {
        const qreal x = v * cw;
        if (kind == Kind::HexPair) {
            indexes << m_glyphs[std::size_t(kHexDigits[v >> 4])] << m_glyphs[std::size_t(kHexDigits[v & 0xF])];
            positions << QPointF(x, 0) << QPointF(x + m_charWidth, 0);
        } else {
            const int c = (v >= 0x20 && v <= 0x7E) ? v : '.';
            indexes << m_glyphs[std::size_t(c)];
            positions << QPointF(x, 0);
        }
    }
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setUnderline(m_font.underline());
    run.setStrikeOut(m_font.strikeOut());
    p.setClipRect(QRectF(0, 0, 256 * cw, m_lineHeight));
    p.drawGlyphRun(QPointF(0, m_ascent), run);
    return image;
}

} // namespace quorvel::hexedit
