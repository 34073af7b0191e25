#include "quorvel/host/chip_names.h"

#include <array>
#include <cctype>

#include "quorvel/host/chip_list.h"
#include "quorvel/host/host.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {

// Names that are listed again under the same name need no entry to be found;
// they are here so that this table stays the one account of every name.
constexpr std::array<FormerChipName, 21> kFormerNames{{
    {"2716", "UVEPROM", "2716", ""},
    {"2732", "UVEPROM", "2732", ""},
    {"2764", "UVEPROM", "2764", ""},
    {"27C64", "UVEPROM", "27C64", ""},
    {"27128", "UVEPROM", "27128", ""},
    {"27C128", "UVEPROM", "27C128", ""},
    {"27C020", "UVEPROM", "27C020", ""},
    {"27C040", "UVEPROM", "27C040", ""},
    {"W27E257", "ERASEPROM", "W27E257", ""},
    {"W27C512", "ERASEPROM", "W27C512", ""},
    {"W27C010", "ERASEPROM", "W27C010", ""},
    {"W27C020", "ERASEPROM", "W27C020", ""},
    {"W27C040", "ERASEPROM", "",
     "no datasheet of it was found, so its program and erase voltages are not confirmed (the W27E040 is listed)"},
    {"28F256A", "FLASHVPP", "",
     "sold in 32-pin packages, and the module's 32 KB row is a 28-pin position"},
    {"Am28F256", "FLASHVPP", "",
     "sold in 32-pin packages only, and the module's 32 KB row is a 28-pin position"},
    {"28F512", "FLASHVPP", "", "its program time is not legible in the datasheet copies found"},
    {"AT29C256", "JEDECFLASH", "",
     "a page-write part: a byte written alone rewrites its whole sector, and this module programs single bytes"},
    {"MBM29F004BC", "JEDECFLASH", "",
     "its command addresses are not confirmed from a Fujitsu datasheet (sold in 32-pin TSOP and PLCC only)"},
    {"MBM29F004TC", "JEDECFLASH", "",
     "its command addresses are not confirmed from a Fujitsu datasheet (sold in 32-pin TSOP and PLCC only)"},
    {"AT89C51RC", "MCUPROG", "",
     "needs a fifth mode pin (P3.3) that the socket does not drive and 6.5 V Vcc for lock bits and erase"},
    {"AT89C55", "MCUPROG", "", "its programming figures are not confirmed"},
}};

} // namespace

std::span<const FormerChipName> formerChipNames() { return kFormerNames; }

const FormerChipName* formerChipName(std::string_view name) {
    for (const FormerChipName& former : kFormerNames)
        if (platform::equalsNoCase(former.name, name)) return &former;
    return nullptr;
}

ChipLookup lookUpChip(const Host& host, std::string_view name) {
    ChipLookup lookup;
    lookup.chip = host.findChip(name);
    if (lookup.chip) return lookup;
    const FormerChipName* former = formerChipName(name);
    if (!former) return lookup;
    const std::string named(former->name);
    if (!platform::equalsNoCase(former->module, host.boundModule())) {
        lookup.refusal = named + " is a chip of " + std::string(former->module) + ", not of " + host.boundModule();
        return lookup;
    }
    if (former->now.empty()) {
        lookup.refusal = named + " is not listed: " + std::string(former->reason);
        return lookup;
    }
    lookup.chip = host.findChip(former->now);
    if (lookup.chip)
        lookup.note = named + " is listed as " + lookup.chip->name;
    else
        lookup.refusal = named + " is not in the chip list of " + host.boundModule();
    return lookup;
}

} // namespace quorvel::host
