// The editor font as the settings store it, one [font] key per field: five
// 32-bit fields, eight 8-bit fields and a face name of at most 31
// characters. The settings and the editor's font conversion both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::platform {

inline constexpr std::size_t kMaxFaceName = 31;

struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName = "System"; // "System": the system fixed-pitch font
};

} // namespace quorvel::platform
