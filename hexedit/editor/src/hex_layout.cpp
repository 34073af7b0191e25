#include "quorvel/hexedit/hex_layout.h"

#include <algorithm>

namespace quorvel::hexedit {

int columnGap(int charWidth) { return std::max(kMargin, charWidth * 2 / 3); }

std::uint32_t fittedRowBytes(int dataWidth, int addrWidth, int charWidth, bool showAscii)
{
    int cw = std::max(charWidth, 1);
    int available = dataWidth - addrWidth;
    // A byte takes three characters of hex text (plus one of ASCII); the
    // last byte of a row needs no trailing blank, so it fits in two.
    int perByte = showAscii ? 4 * cw : 3 * cw;
    int lastByte = showAscii ? 3 * cw : 2 * cw;
    if (showAscii) available -= columnGap(cw);
    if (available < 0) return 1;
    int n = available / perByte;
    if (available % perByte >= lastByte) ++n;
    return static_cast<std::uint32_t>(n);
}

HexLayout computeHexLayout(const HexLayoutInput& in)
{
    HexLayout out;
    const int cw = in.charWidth;
    out.charWidth = cw;
    out.lineHeight = std::max(in.lineHeight, 1);

    out.dataRect = {0, 0, in.clientWidth, in.clientHeight};
    if (in.multiline) {
        PixelRect& r = out.dataRect;
        r.left += kMargin;
        r.top += kMargin;
        r.right -= kMargin;
        r.bottom -= kMargin;
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
    }

    const int height = out.dataRect.height();
    out.fullRows = height / out.lineHeight;
    const int rest = height % out.lineHeight;
    if (rest > 0) {
        out.visibleRows = out.fullRows + 1;
        out.lastRowHeight = rest;
    } else {
        out.visibleRows = out.fullRows;
        out.lastRowHeight = out.lineHeight;
    }

    out.addrX = 0;
    out.addrWidth = in.showAddress ? static_cast<int>(in.addressDigits) * cw + columnGap(cw) : 0;

    std::uint32_t rowBytes;
    if (!in.multiline)
        rowBytes = in.length;
    else if (in.autoRowBytes)
        rowBytes = fittedRowBytes(out.dataRect.width(), out.addrWidth, cw, in.showAscii);
    else
        rowBytes = in.bytesPerRow;
    rowBytes = std::clamp<std::uint32_t>(rowBytes, 1, kMaxRowBytes);
    out.rowBytes = rowBytes;

    out.hexX = out.addrX + out.addrWidth;
    const int hexText = (3 * static_cast<int>(rowBytes) - 1) * cw;
    out.hexWidth = hexText + columnGap(cw);
    out.contentRight = out.hexX + hexText;
    if (in.showAscii) {
        out.asciiX = out.hexX + out.hexWidth;
        out.asciiWidth = static_cast<int>(rowBytes) * cw;
        out.contentRight = out.asciiX + out.asciiWidth;
    }

    out.rowCount = static_cast<std::uint32_t>((std::uint64_t(in.length) + rowBytes - 1) / rowBytes);
    const std::uint32_t full = static_cast<std::uint32_t>(out.fullRows);
    out.maxTopRow = out.rowCount > full ? out.rowCount - full : 0;
    out.topRow = std::min(in.topRow, out.maxTopRow);

    const int dataWidth = out.dataRect.width();
    out.maxScrollX = out.contentRight > dataWidth ? static_cast<std::uint32_t>(out.contentRight - dataWidth) : 0;
    out.scrollX = std::min(in.scrollX, out.maxScrollX);
    return out;
}

} // namespace quorvel::hexedit

namespace quorvel::hexedit {

int hexColumnX(const HexLayout& l, std::uint32_t column)
{
    return l.dataRect.left + l.hexX - static_cast<int>(l.scrollX) + 3 * l.charWidth * static_cast<int>(column);
}

std::optional<PixelRect> caretBox(const HexLayout& l, std::uint32_t offset, bool high)
{
    const std::uint64_t first = std::uint64_t(l.topRow) * l.rowBytes;
    const std::uint64_t past = (std::uint64_t(l.topRow) + static_cast<std::uint32_t>(l.visibleRows)) * l.rowBytes;
    if (offset < first || offset >= past) return std::nullopt;

    const int row = static_cast<int>(offset / l.rowBytes - l.topRow);
    const int height = row == l.visibleRows - 1 ? l.lastRowHeight : l.lineHeight;
    const int cw = l.charWidth;
    int x = hexColumnX(l, offset % l.rowBytes) + (high ? 0 : cw);
    const int y = l.dataRect.top + row * l.lineHeight + 1;
    int w = cw;

    if (x + cw <= l.dataRect.left - 2 || x > l.dataRect.right) return std::nullopt;
    if (x < l.dataRect.left - 2) { // cut off on the left; the right edge stays
        w = x + w - (l.dataRect.left - 2);
        x = l.dataRect.left - 2;
    }
    if (x + w > l.dataRect.right + 2) w = l.dataRect.right - x + 2;
    return PixelRect{x, y, x + w, y + height - 1};
}

std::uint32_t topRowShowing(const HexLayout& l, std::uint32_t start, std::uint32_t end)
{
    const std::uint64_t rb = l.rowBytes;
    const std::uint64_t first = l.topRow * rb;                              // E
    const std::uint64_t page = static_cast<std::uint64_t>(l.fullRows) * rb; // P
    const std::uint64_t s = start, e = end;
    const auto endInLastRow = [&] { return static_cast<std::uint32_t>((e + rb - page) / rb); };

    if (s <= first && e >= first + page) return l.topRow; // the range covers the view
    if (e - s > page) return s > first ? static_cast<std::uint32_t>(s / rb) : endInLastRow();
    if (s < first) return static_cast<std::uint32_t>(s / rb);
    if (e > first + page) return endInLastRow();
    return l.topRow;
}

std::uint32_t scrollXShowing(const HexLayout& l, std::uint32_t start, std::uint32_t end)
{
    const int cw = l.charWidth;
    long xa = hexColumnX(l, start % l.rowBytes);
    long xb = hexColumnX(l, end % l.rowBytes) + 2 * cw;
    if (xa > xb) std::swap(xa, xb);
    const long left = l.dataRect.left, right = l.dataRect.right;
    long x = l.scrollX;
    if (xa > left && xb >= right)
        x = l.scrollX + xb - l.dataRect.width();
    else if (xa < left && xb < right)
        x = l.scrollX + xa - left;
    return static_cast<std::uint32_t>(std::max(0L, x));
}

} // namespace quorvel::hexedit
