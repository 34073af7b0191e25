// What a chip list may say: the keys of a chip row, and the bounds of the
// algorithm values a module takes from an algdef. A row key not in the
// table is told and skipped; an algorithm value outside its bounds is told
// and the module's own default is used instead.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel::host {

// Keys a "chip" row may hold besides "chip" itself. Keys that only a
// module's own rows use (lock, pvcc) are listed too: a list stays readable
// by every host, and the key is applied where a parser knows it.
std::span<const std::string_view> chipRowKeys();
bool isChipRowKey(std::string_view key);

// The most an algorithm value may be, so that no pulse, pulse series or
// wait runs longer than the datasheets allow. module is the module's name
// (as in "JEDECFLASH.cfg"), empty for a bound that holds for every module
// using that option name; a module's own row wins over the common one.
struct AlgValueBound {
    std::string_view module;
    std::string_view name;
    std::int32_t max;
    std::string_view why; // told with a refusal: "the longest pulse a datasheet gives"
};
std::span<const AlgValueBound> algValueBounds();

// The bound for name in module, nullptr for a name the table does not know
// (a module of someone else's making: its values are taken as written).
const AlgValueBound* algValueBound(std::string_view module, std::string_view name);

// The overprogram pulse is Tpw x Nmul in one piece: no longer than the
// longest single pulse of the table.
inline constexpr std::int64_t kMaxOverprogramUs = 50000;

} // namespace quorvel::host
