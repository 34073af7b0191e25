// The one place where the settings' Windows-shaped values meet Qt:
//   LogFont (the thirteen LOGFONT fields) <-> QFont
//   0x00BBGGRR colour values              <-> QColor
// The hex editor, the settings dialog and the main frame all convert here.
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

#include "quorvel/host/settings.h"

namespace quorvel::dialogs {

// Face "System" (or an empty face) is the system fixed-pitch font. lfHeight < 0
// is the character height in pixels, > 0 the cell height (taken as the pixel
// size), 0 the face's default size. lfWeight 0 is normal; 1..1000 as is.
QFont fontFromLogFont(const host::LogFont& logFont);
// lfHeight is the negative pixel height (point sizes at 96 dots per inch);
// fixed-pitch fonts get FIXED_PITCH | FF_MODERN; the face is cut to 31 characters.
host::LogFont logFontFromFont(const QFont& font);

QColor colorFromColorRef(std::uint32_t bgr);
std::uint32_t colorRefFromColor(const QColor& color);

}  // namespace quorvel::dialogs
