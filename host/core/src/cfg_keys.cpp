#include "quorvel/host/cfg_keys.h"

#include <algorithm>
#include <array>

#include "quorvel/host/cfg_tokenizer.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {

constexpr std::array<std::string_view, 10> kChipRowKeys = {
    "mfr", "size", "vcc", "vpp", "vid", "alguse", "id", "lock", "pvcc", "note",
};

// The figures and their sources: docs/chip-facts.md, "Bounds of algorithm
// values". Times in microseconds, voltages in tenths of a volt.
constexpr AlgValueBound kBounds[] = {
    {"", "Tpw", 50000, "50 ms, the NMOS 2716's single pulse, the longest a datasheet here gives"},
    {"", "Nnum", 25, "25 pulses, the most a datasheet's flowchart gives"},
    {"", "Nmul", 1000, "the module's own limit"},
    {"", "Margin", 1, "the margin sequence is on (1) or off (0)"},
    {"", "Vccp", 70, "7.0 V, the modules' own limit"},
    {"", "Vccv", 70, "7.0 V, the modules' own limit"},
    {"", "Adr1", 0xFFFF, "a command address of 16 bits"},
    {"", "Adr2", 0xFFFF, "a command address of 16 bits"},
    {"ERASEPROM", "Vccv", 60, "6.0 V, the module's own limit"},
    {"ERASEPROM", "VfVpp", 140, "14.0 V, the module's own limit"},
    {"MCUPROG", "Vccp", 65, "6.5 V, the module's own limit"},
    {"MCUPROG", "Vccv", 65, "6.5 V, the module's own limit"},
    {"MCUPROG", "ETime", 10000, "10 ms, the erase pulse of the AT89C4051's datasheet"},
    {"MCUPROG", "LockBits", 7, "three lock bits"},
    {"MCUPROG", "NLockBits", 4, "the module's own limit"},
    {"JEDECFLASH", "MaxWT", 10000, "10 ms, the longest write cycle a flash datasheet here gives"},
    {"JEDECFLASH", "ErTime", 64000000, "64 s, above the 10-15 s chip erase the datasheets give"},
    {"FLASHVPP", "WrTime", 20, "twice the 10 us program pulse of the 28F datasheets"},
    {"FLASHVPP", "ErTime", 20000, "twice the 10 ms erase pulse of the 28F datasheets"},
    {"FLASHVPP", "VfTime", 1000, "1 ms, a hundred times the module's default"},
    {"FLASHVPP", "ErNum", 1000, "1000 erase pulses (10 s of 10 ms pulses), the module's own limit"},
};

} // namespace

std::span<const std::string_view> chipRowKeys() { return kChipRowKeys; }

bool isChipRowKey(std::string_view key) {
    return std::any_of(kChipRowKeys.begin(), kChipRowKeys.end(),
                       [key](std::string_view known) { return platform::equalsNoCase(key, known); });
}

std::span<const AlgValueBound> algValueBounds() { return kBounds; }

const AlgValueBound* algValueBound(std::string_view module, std::string_view name) {
    const AlgValueBound* common = nullptr;
    for (const AlgValueBound& bound : kBounds) {
        if (!platform::equalsNoCase(bound.name, name)) continue;
        if (bound.module.empty()) common = &bound;
        else if (platform::equalsNoCase(bound.module, module)) return &bound;
    }
    return common;
}

} // namespace quorvel::host
