// The in-memory dialog template of a dynamic dialog: the frame, caption and
// font only (DLGTEMPLATE followed by the font), every field little-endian:
//   style u32, extended style u32, control count u16, x y cx cy u16,
//   menu u16 (0), window class u16 (0), caption as 16-bit units + 0,
//   font size u16, face name as 16-bit units + 0.
// Each 8-bit character becomes one 16-bit unit (so a UTF-8 caption travels
// byte for byte), which makes the block exactly
// 28 + 2 x caption length + 2 x face name length bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::dialogs {

struct DialogTemplateHeader {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint16_t controlCount = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::uint16_t fontSize = 0;
    std::string faceName;
};

std::size_t dialogTemplateSize(const DialogTemplateHeader& header);
std::vector<std::uint8_t> buildDialogTemplate(const DialogTemplateHeader& header);
// Reads a block made by buildDialogTemplate; nullopt when it is cut short or
// names a menu or window class.
std::optional<DialogTemplateHeader> parseDialogTemplate(const std::uint8_t* data, std::size_t length);

}  // namespace quorvel::dialogs
