// Command 32793 "Advanced": the bound module's option table in a dialog built
// at run time. One row per option (its name, then an edit with its value, or
// for "WrAlg" the list of the chip list's algorithm definitions); picking
// another algorithm refills every value at once. OK stores the numbers typed;
// Cancel puts table and wralg back as they were.
#pragma once

#include <cstdint>
#include <string_view>

#include "quorvel/host/chip_list.h"
#include "quorvel/module_abi.h"

class QWidget;

namespace quorvel::dialogs {

// Shows "No Advanced Options" when cb.options is null. True after OK.
bool runAdvancedOptions(QWidget* parent, ControlBlock& cb, const host::ChipList& chips);

// The decimal number at the start of text: leading blanks and a sign allowed,
// reading stops at the first other character, 0 without digits; saturates at
// the 32-bit limits. "12abc" 12, "abc" 0, "-5" -5, "0x10" 0.
std::int32_t leadingDecimal(std::string_view text);

}  // namespace quorvel::dialogs
