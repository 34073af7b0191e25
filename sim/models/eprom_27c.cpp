// The UV-erasable 27-series parts of the uveprom rows, from their datasheets.
// NMOS 2716/2732/2764/27128: one 50 ms pulse (45-55 ms) at 25 V or 21 V, no
// identifier. CMOS 27C parts: 100 us pulses at Vpp 12.75 V +- 0.75 V, the
// intelligent identifier with 12 V on A9.
//
// The 2732 programs with a low /CE pulse while /OE/Vpp carries 25 V. The
// board's 4 KB row pulses /CE high (as for the 2716), so a 2732 only ever sees
// 10 us low phases: it reads fine and does not program. That is the part's
// datasheet, not a fault of the model.
#include "eprom_model.h"

namespace quorvel::sim {
namespace {

constexpr Tenths kNmos25Min = 240, kNmos25Max = 260;
constexpr Tenths kNmos21Min = 200, kNmos21Max = 220;
constexpr Tenths kCmosMin = 120, kCmosMax = 135;
constexpr std::uint32_t kNmosPulseUs = 45000, kNmosWarnUs = 110000;
constexpr std::uint32_t kCmosPulseUs = 95, kCmosWarnUs = 100000;

using S = EpromStrobe;

// part, description, package, size, address pins, /CE, /OE, /PGM, Vpp, Vcc, strobe,
// Vpp range, shortest pulse, warn beyond, identifier (manufacturer, device), erasable
const EpromPart kParts[] = {
    {"2716", "2 KB NMOS EPROM, 24 pins; 50 ms /CE/PGM high pulse at Vpp 25 V on pin 21; no identifier", 24, 2048,
     kDip24Address2716, 18, 20, 0, 21, 24, S::CeHigh, kNmos25Min, kNmos25Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0,
     false},
    {"2732", "4 KB NMOS EPROM, 24 pins; 50 ms /CE low pulse with 25 V on /OE/Vpp (pin 20); no identifier; "
             "the board's 4 KB row pulses /CE high, so it cannot be written here",
     24, 4096, kDip24Address2732, 18, 20, 0, 20, 24, S::CeLow, kNmos25Min, kNmos25Max, kNmosPulseUs, kNmosWarnUs,
     false, 0, 0, false},
    {"2764", "8 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V; no identifier", 28, 8192, kDip28Address, 20, 22,
     27, 1, 28, S::PgmLow, kNmos21Min, kNmos21Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0, false},
    {"27C64", "8 KB CMOS EPROM, 28 pins; 100 us /PGM pulses at Vpp 12.75 V; ID 89 07", 28, 8192, kDip28Address, 20,
     22, 27, 1, 28, S::PgmLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x89, 0x07, false},
    {"27128", "16 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V; no identifier", 28, 16384, kDip28Address, 20,
     22, 27, 1, 28, S::PgmLow, kNmos21Min, kNmos21Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0, false},
    {"27C128", "16 KB CMOS EPROM, 28 pins; 100 us /PGM pulses at Vpp 12.75 V; ID 89 83", 28, 16384, kDip28Address,
     20, 22, 27, 1, 28, S::PgmLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x89, 0x83, false},
    {"27C256", "32 KB CMOS EPROM, 28 pins; 100 us /CE pulses at Vpp 12.75 V on pin 1; ID 1E 8C", 28, 32768,
     kDip28Address, 20, 22, 0, 1, 28, S::CeLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x8C,
     false},
    {"27C512", "64 KB CMOS EPROM, 28 pins; 100 us /CE pulses with 12.75 V on /OE/Vpp; ID 1E 0D", 28, 65536,
     kDip28Address, 20, 22, 0, 22, 28, S::CeLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x0D,
     false},
    {"27C010", "128 KB CMOS EPROM, 32 pins; 100 us /PGM pulses at Vpp 12.75 V on pin 1; ID 1E 05", 32, 131072,
     kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x05,
     false},
    {"27C020", "256 KB CMOS EPROM, 32 pins; 100 us /PGM pulses at Vpp 12.75 V on pin 1; ID 1E 86", 32, 262144,
     kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x86,
     false},
    {"27C040", "512 KB CMOS EPROM, 32 pins; 100 us /CE pulses at Vpp 12.75 V on pin 1; ID 1E 0B", 32, 524288,
     kDip32Address, 22, 24, 0, 1, 32, S::CeLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x0B,
     false},
    {"27C080", "1 MB CMOS EPROM, 32 pins; 100 us /CE pulses with 12.75 V on /OE/Vpp; ID 1E 8A", 32, 1048576,
     kDip32Address, 22, 24, 0, 24, 32, S::CeLow, kCmosMin, kCmosMax, kCmosPulseUs, kCmosWarnUs, true, 0x1E, 0x8A,
     false},
};

bool registerAll() {
    for (const EpromPart& part : kParts)
        registerChipModel({part.part, part.description,
                           [&part](const ChipFaults& faults) { return makeEpromModel(part, faults); }});
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace quorvel::sim
