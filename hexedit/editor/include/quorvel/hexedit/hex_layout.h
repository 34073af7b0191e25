// Geometry of the hex editor: where the address, hex and ASCII columns lie,
// how many bytes go in a row and how far the view may scroll. Plain
// arithmetic on pixel sizes, so it can be checked without a font.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::hexedit {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;     // "no position"
inline constexpr std::uint32_t kHesMultiline = 0x0004;  // editor style bit
inline constexpr int kMargin = 5;                       // data area margin and column gap
// A row is formatted into fixed buffers of 1024 hex and 512 ASCII
// characters; three characters per byte give at most 341 bytes a row.
// A wider computed row is capped here instead of overflowing them.
inline constexpr std::uint32_t kMaxRowBytes = 341;

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

struct HexLayoutInput {
    int clientWidth = 0;
    int clientHeight = 0;
    bool multiline = true;
    int charWidth = 8;   // width of "0" in the font
    int lineHeight = 16; // height of the text extent of "0"
    std::uint32_t addressDigits = 8;
    bool showAddress = false;
    bool showAscii = false;
    bool autoRowBytes = false;
    std::uint32_t bytesPerRow = 16;
    std::uint32_t length = 0;
    std::uint32_t topRow = 0;  // current scroll state, lowered to the new limits
    std::uint32_t scrollX = 0;
};

struct HexLayout {
    PixelRect dataRect;
    int charWidth = 0;
    int lineHeight = 0;
    int fullRows = 0;
    int visibleRows = 0;
    int lastRowHeight = 0;
    std::uint32_t rowBytes = 1;
    int addrX = 0, addrWidth = 0;
    int hexX = 0, hexWidth = 0;
    int asciiX = 0, asciiWidth = 0;
    int contentRight = 0;
    std::uint32_t maxTopRow = 0, topRow = 0;
    std::uint32_t maxScrollX = 0, scrollX = 0;
    std::uint32_t rowCount = 0; // rows needed for the whole image
};

// The blank between the address, hex and ASCII columns: it grows with the
// font, so that a large font's columns do not run into each other.
int columnGap(int charWidth);

// Bytes per row that fit a data area of the given width.
std::uint32_t fittedRowBytes(int dataWidth, int addrWidth, int charWidth, bool showAscii);

HexLayout computeHexLayout(const HexLayoutInput& in);

// Screen x of the first digit of the byte in column `column` of a row.
int hexColumnX(const HexLayout& l, std::uint32_t column);

// The caret block over a byte's high or low digit, already one pixel
// shorter than its row and cut to the data area (2 pixels of slack at each
// side). No value when the byte is not in the rows shown or the block falls
// outside the data area.
std::optional<PixelRect> caretBox(const HexLayout& l, std::uint32_t offset, bool high);

// Top row and horizontal offset that bring bytes start..end (start <= end)
// into view; the current values when nothing has to move.
std::uint32_t topRowShowing(const HexLayout& l, std::uint32_t start, std::uint32_t end);
std::uint32_t scrollXShowing(const HexLayout& l, std::uint32_t start, std::uint32_t end);

} // namespace quorvel::hexedit
