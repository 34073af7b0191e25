// The UV-erasable and OTP 27-series parts of the uveprom rows, from their
// datasheets (docs/chip-facts.md). ST parts: Vpp 12.75 V +- 0.25 V, 100 us
// pulses of 95-105 us (M27C801: 50 us). Atmel parts: Vpp 13.0 V +- 0.25 V,
// 100 us pulses. Every identifier is read with 11.5-12.5 V on A9.
//
// The family models stand for the generic rows of the sizes that no maker
// row fills (27C64, 27C128, 27C020, 27C040, and the NMOS 2716, 2732, 2764,
// 27128): their figures are the family's, not a datasheet's, and their
// identifiers are codes no chip list names (the generic rows go on with a
// note for them). The NMOS models program only at 21 V or 25 V, which the
// generic rows do not give: they show the rows' note to be true. The 2732
// programs with a low /CE pulse while /OE/Vpp carries 25 V; the board's
// 4 KB row pulses /CE high (as for the 2716), so a 2732 only ever sees 10 us
// low phases: it reads fine and does not program. That is the part's
// datasheet, not a fault of the model.
#include "eprom_model.h"

#include <deque>
#include <string>
#include <string_view>

namespace quorvel::sim {
namespace {

constexpr Tenths kNmos25Min = 240, kNmos25Max = 260;
constexpr Tenths kNmos21Min = 200, kNmos21Max = 220;
constexpr Tenths kFamilyMin = 120, kFamilyMax = 135;
constexpr Tenths kStMin = 125, kStMax = 130;        // 12.75 V +- 0.25 V
constexpr Tenths kAtmelMin = 128, kAtmelMax = 132;  // 13.0 V +- 0.25 V
constexpr std::uint32_t kNmosPulseUs = 45000, kNmosWarnUs = 110000;
constexpr std::uint32_t kPulseUs = 95, kWarnUs = 100000;     // 100 us +- 5 %
constexpr std::uint32_t kShortPulseUs = 47;                  // 50 us +- 5 %
constexpr const char* kList = "UVEPROM";

using S = EpromStrobe;

// part, description, package, size, address pins, /CE, /OE, /PGM, Vpp, Vcc, strobe,
// Vpp range, shortest pulse, warn beyond, identifier (manufacturer, device), erasable, chip list
const EpromPart kParts[] = {
    // Listed parts, by size, then maker (the generic names follow the table).
    {"AT27C256R", "32 KB OTP EPROM (Atmel), 28 pins; 100 us /CE pulses at Vpp 13.0 V on pin 1; ID 1E 8C", 28, 32768,
     kDip28Address, 20, 22, 0, 1, 28, S::CeLow, kAtmelMin, kAtmelMax, kPulseUs, kWarnUs, true, 0x1E, 0x8C, false,
     kList},
    {"M27C256B", "32 KB UV EPROM (ST), 28 pins; 100 us /E pulses at Vpp 12.75 V on pin 1; ID 20 8D", 28, 32768,
     kDip28Address, 20, 22, 0, 1, 28, S::CeLow, kStMin, kStMax, kPulseUs, kWarnUs, true, 0x20, 0x8D, false, kList},
    {"AT27C512R", "64 KB OTP EPROM (Atmel), 28 pins; 100 us /CE pulses with 13.0 V on /OE/Vpp; ID 1E 0D", 28, 65536,
     kDip28Address, 20, 22, 0, 22, 28, S::CeLow, kAtmelMin, kAtmelMax, kPulseUs, kWarnUs, true, 0x1E, 0x0D, false,
     kList},
    {"M27C512", "64 KB UV EPROM (ST), 28 pins; 100 us /E pulses with 12.75 V on /G/Vpp; ID 20 3D", 28, 65536,
     kDip28Address, 20, 22, 0, 22, 28, S::CeLow, kStMin, kStMax, kPulseUs, kWarnUs, true, 0x20, 0x3D, false, kList},
    {"AT27C010", "128 KB OTP EPROM (Atmel), 32 pins; 100 us /PGM pulses at Vpp 13.0 V on pin 1; ID 1E 05", 32, 131072,
     kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kAtmelMin, kAtmelMax, kPulseUs, kWarnUs, true, 0x1E, 0x05, false,
     kList},
    {"M27C1001", "128 KB UV EPROM (ST), 32 pins; 100 us /P pulses with /E low at Vpp 12.75 V on pin 1; ID 20 05", 32,
     131072, kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kStMin, kStMax, kPulseUs, kWarnUs, true, 0x20, 0x05, false,
     kList},
    {"M27C801", "1 MB UV EPROM (ST), 32 pins; 50 us /E pulses with 12.75 V on /G/Vpp (pin 24); ID 20 42", 32, 1048576,
     kDip32Address, 22, 24, 0, 24, 32, S::CeLow, kStMin, kStMax, kShortPulseUs, kWarnUs, true, 0x20, 0x42, false,
     kList},

    // Family models, the virtual parts of the generic rows without a maker row.
    {"2716", "family model, 2 KB NMOS EPROM, 24 pins; 50 ms /CE/PGM high pulse at Vpp 25 V on pin 21", 24, 2048,
     kDip24Address2716, 18, 20, 0, 21, 24, S::CeHigh, kNmos25Min, kNmos25Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0,
     false, kList},
    {"2732", "family model, 4 KB NMOS EPROM, 24 pins; 50 ms /CE low pulse with 25 V on /OE/Vpp (pin 20); "
             "the board's 4 KB row pulses /CE high, so it cannot be written here",
     24, 4096, kDip24Address2732, 18, 20, 0, 20, 24, S::CeLow, kNmos25Min, kNmos25Max, kNmosPulseUs, kNmosWarnUs,
     false, 0, 0, false, kList},
    {"2764", "family model, 8 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V", 28, 8192, kDip28Address, 20,
     22, 27, 1, 28, S::PgmLow, kNmos21Min, kNmos21Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0, false, kList},
    {"27C64", "family model, 8 KB CMOS EPROM, 28 pins; 100 us /PGM pulses; ID 89 07", 28, 8192, kDip28Address, 20,
     22, 27, 1, 28, S::PgmLow, kFamilyMin, kFamilyMax, kPulseUs, kWarnUs, true, 0x89, 0x07, false, kList},
    {"27128", "family model, 16 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V", 28, 16384, kDip28Address,
     20, 22, 27, 1, 28, S::PgmLow, kNmos21Min, kNmos21Max, kNmosPulseUs, kNmosWarnUs, false, 0, 0, false, kList},
    {"27C128", "family model, 16 KB CMOS EPROM, 28 pins; 100 us /PGM pulses; ID 89 83", 28, 16384, kDip28Address,
     20, 22, 27, 1, 28, S::PgmLow, kFamilyMin, kFamilyMax, kPulseUs, kWarnUs, true, 0x89, 0x83, false, kList},
    {"27C020", "family model, 256 KB CMOS EPROM, 32 pins; 100 us /PGM pulses on pin 31; ID 1E 86", 32, 262144,
     kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kFamilyMin, kFamilyMax, kPulseUs, kWarnUs, true, 0x1E, 0x86, false,
     kList},
    {"27C040", "family model, 512 KB CMOS EPROM, 32 pins; 100 us /CE pulses at Vpp on pin 1; ID 1E 0B", 32, 524288,
     kDip32Address, 22, 24, 0, 1, 32, S::CeLow, kFamilyMin, kFamilyMax, kPulseUs, kWarnUs, true, 0x1E, 0x0B, false,
     kList},
};

// The generic rows of the sizes that maker rows fill: their virtual part is
// one of those makers' parts under the generic name.
struct GenericName {
    const char* part;
    const char* figuresOf;
};
const GenericName kGenericNames[] = {
    {"27C256", "AT27C256R"}, {"27C512", "M27C512"}, {"27C010", "AT27C010"}, {"27C080", "M27C801"}};

void registerPart(const EpromPart& part) {
    registerChipModel({part.part, part.description,
                       [&part](const ChipFaults& faults) { return makeEpromModel(part, faults); }, epromFacts(part)});
}

bool registerAll() {
    for (const EpromPart& part : kParts) registerPart(part);
    static std::deque<EpromPart> generic; // stable addresses for the models made later
    static std::deque<std::string> descriptions;
    for (const GenericName& name : kGenericNames)
        for (const EpromPart& part : kParts)
            if (std::string_view(part.part) == name.figuresOf) {
                descriptions.push_back(std::string("generic row's part, the figures of the ") + name.figuresOf + ": " +
                                       part.description);
                generic.push_back(part);
                generic.back().part = name.part;
                generic.back().description = descriptions.back().c_str();
                registerPart(generic.back());
            }
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace quorvel::sim
