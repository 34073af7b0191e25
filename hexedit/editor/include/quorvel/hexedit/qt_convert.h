// The one place where stored colours become Qt colours.
#pragma once

#include <QColor>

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

} // namespace quorvel::hexedit
