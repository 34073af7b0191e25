// The one place where stored colours and fonts become Qt colours and fonts.
#pragma once

#include <QColor>
#include <QFont>

#include "quorvel/host/settings.h"

#include <cstdint>

namespace quorvel::hexedit {

// Colours are stored as 0x00BBGGRR.
inline QColor colorFromRef(std::uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline std::uint32_t refFromColor(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// The stored logical-font record as a Qt font. A negative lfHeight is the
// character height in pixels, a positive one the cell height; 0 and the face
// "System" take the system's fixed-pitch font and size.
QFont fontFromLogFont(const host::LogFont& lf);
// The other way, for the font chooser: the face, the pixel height as a
// negative lfHeight, weight, italic, underline, strike-out and pitch.
host::LogFont logFontFromFont(const QFont& font);

} // namespace quorvel::hexedit
