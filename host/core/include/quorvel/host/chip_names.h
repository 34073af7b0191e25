// The chip names of earlier chip lists, so that a stored lastchip, a -c and
// an init --virtual that use one still find their part: the row that takes
// it now, or one line saying why no row can.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvel::host {

class Host;
struct ChipEntry;

struct FormerChipName {
    std::string_view name;   // as the earlier list spelt it
    std::string_view module; // the module whose list had it
    std::string_view now;    // the row of that module that takes the part; empty when none can
    std::string_view reason; // why none can (when now is empty)
};

// Every name an earlier list had, with where it went.
std::span<const FormerChipName> formerChipNames();
// The entry for a name (case does not matter), nullptr when no earlier list had it.
const FormerChipName* formerChipName(std::string_view name);

// A chip name as the user or the settings give it, against the bound
// module's list.
struct ChipLookup {
    const ChipEntry* chip = nullptr; // the row to use; nullptr when none
    std::string note;                // one line when the name led to another row
    std::string refusal;             // one line why no row takes the part (chip is nullptr)
};
ChipLookup lookUpChip(const Host& host, std::string_view name);

} // namespace quorvel::host
