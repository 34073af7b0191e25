// Detect: the identifier read with the bound module and the selected chip,
// exactly as Read ID reads it, matched against the id= of every chip of the
// module's list. It never binds another module: another module's
// identification may put a voltage on a pin that this one leaves alone.
// The program and the CLI both run it; each says the outcome its own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/module_abi.h"

namespace quorvel::host {

class Host;
class ChipList;
struct ChipEntry;

struct Detection {
    enum class Outcome {
        Refused,  // Read ID not available (no module or driver, or the module has none): nothing sent
        Failed,   // Read ID returned `result`; the identifier means nothing
        None,     // no chip of the list has the identifier
        One,      // matches[0] is the chip
        Alike,    // several have it and program the same: matches[0] is the chip
        Several,  // several have it and program differently: differences says how
    };
    Outcome outcome = Outcome::Refused;
    int result = 0;
    std::uint32_t id = 0;           // as Read ID shows it: manufacturer | device << 16
    std::vector<unsigned> matches;  // chip numbers for ChipList::chipAt(), in list order
    // Several: for each match, what sets the rows apart, with this row's
    // values ("Vpp 12.5 V, algorithm AMD 555/2AA: Adr1 555h, MaxWT 300").
    std::vector<std::string> differences;
};

Detection detectChip(Host& host);

// Two rows program the same when size, width, voltages, lock= and every
// option value their algorithms give the module are equal (the names of the
// algorithms may differ). options: the module's table, for the defaults and
// which values are shown in hex; may be null.
bool programAlike(const ChipList& chips, const OptionDescriptor* options, const ChipEntry& a, const ChipEntry& b);

// The sentence for None, Alike and Several ("No chip of FLASHVPP has ID
// 00B40089"; "ID 0017001F: AT49HF010 is the same part as AT49F010 for
// programming"; "ID 00A40001: 2 chips of JEDECFLASH have it and program
// differently:" and a line per chip with its differences); empty otherwise.
std::string detectionText(const Detection& detection, const ChipList& chips, std::string_view module);

} // namespace quorvel::host
