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

const EpromPart kParts[] = {
    // Listed parts, by size, then maker (the generic names follow the table).
    {.part = "AT27C256R",
     .description = "32 KB OTP EPROM (Atmel), 28 pins; 100 us /CE pulses at Vpp 13.0 V on pin 1; ID 1E 8C",
     .packagePins = 28, .size = 32768, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 1,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kAtmelMin, .vppMax = kAtmelMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x1E, .device = 0x8C, .erasable = false,
     .chipList = kList},
    {.part = "M27C256B",
     .description = "32 KB UV EPROM (ST), 28 pins; 100 us /E pulses at Vpp 12.75 V on pin 1; ID 20 8D",
     .packagePins = 28, .size = 32768, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 1,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kStMin, .vppMax = kStMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x20, .device = 0x8D, .erasable = false,
     .chipList = kList},
    {.part = "AT27C512R",
     .description = "64 KB OTP EPROM (Atmel), 28 pins; 100 us /CE pulses with 13.0 V on /OE/Vpp; ID 1E 0D",
     .packagePins = 28, .size = 65536, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 22,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kAtmelMin, .vppMax = kAtmelMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x1E, .device = 0x0D, .erasable = false,
     .chipList = kList},
    {.part = "M27C512",
     .description = "64 KB UV EPROM (ST), 28 pins; 100 us /E pulses with 12.75 V on /G/Vpp; ID 20 3D",
     .packagePins = 28, .size = 65536, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 22,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kStMin, .vppMax = kStMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x20, .device = 0x3D, .erasable = false,
     .chipList = kList},
    {.part = "AT27C010",
     .description = "128 KB OTP EPROM (Atmel), 32 pins; 100 us /PGM pulses at Vpp 13.0 V on pin 1; ID 1E 05",
     .packagePins = 32, .size = 131072, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kAtmelMin, .vppMax = kAtmelMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x1E, .device = 0x05, .erasable = false,
     .chipList = kList},
    {.part = "M27C1001",
     .description = "128 KB UV EPROM (ST), 32 pins; 100 us /P pulses with /E low at Vpp 12.75 V on pin 1; ID 20 05",
     .packagePins = 32, .size = 131072, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kStMin, .vppMax = kStMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x20, .device = 0x05, .erasable = false,
     .chipList = kList},
    {.part = "M27C801",
     .description = "1 MB UV EPROM (ST), 32 pins; 50 us /E pulses with 12.75 V on /G/Vpp (pin 24); ID 20 42",
     .packagePins = 32, .size = 1048576, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 0, .vpp = 24,
     .vcc = 32, .strobe = S::CeLow, .vppMin = kStMin, .vppMax = kStMax, .pulseMinUs = kShortPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x20, .device = 0x42, .erasable = false,
     .chipList = kList},

    // Family models, the virtual parts of the generic rows without a maker row.
    {.part = "2716",
     .description = "family model, 2 KB NMOS EPROM, 24 pins; 50 ms /CE/PGM high pulse at Vpp 25 V on pin 21",
     .packagePins = 24, .size = 2048, .addressPins = kDip24Address2716, .ce = 18, .oe = 20, .pgm = 0, .vpp = 21,
     .vcc = 24, .strobe = S::CeHigh, .vppMin = kNmos25Min, .vppMax = kNmos25Max, .pulseMinUs = kNmosPulseUs,
     .pulseWarnUs = kNmosWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = false,
     .chipList = kList},
    {.part = "2732",
     .description = "family model, 4 KB NMOS EPROM, 24 pins; 50 ms /CE low pulse with 25 V on /OE/Vpp (pin 20); "
                    "the board's 4 KB row pulses /CE high, so it cannot be written here",
     .packagePins = 24, .size = 4096, .addressPins = kDip24Address2732, .ce = 18, .oe = 20, .pgm = 0, .vpp = 20,
     .vcc = 24, .strobe = S::CeLow, .vppMin = kNmos25Min, .vppMax = kNmos25Max, .pulseMinUs = kNmosPulseUs,
     .pulseWarnUs = kNmosWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = false,
     .chipList = kList},
    {.part = "2764",
     .description = "family model, 8 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V",
     .packagePins = 28, .size = 8192, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 27, .vpp = 1,
     .vcc = 28, .strobe = S::PgmLow, .vppMin = kNmos21Min, .vppMax = kNmos21Max, .pulseMinUs = kNmosPulseUs,
     .pulseWarnUs = kNmosWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = false,
     .chipList = kList},
    {.part = "27C64",
     .description = "family model, 8 KB CMOS EPROM, 28 pins; 100 us /PGM pulses; ID 89 07",
     .packagePins = 28, .size = 8192, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 27, .vpp = 1,
     .vcc = 28, .strobe = S::PgmLow, .vppMin = kFamilyMin, .vppMax = kFamilyMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x89, .device = 0x07, .erasable = false,
     .chipList = kList},
    {.part = "27128",
     .description = "family model, 16 KB NMOS EPROM, 28 pins; 50 ms /PGM pulse at Vpp 21 V",
     .packagePins = 28, .size = 16384, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 27, .vpp = 1,
     .vcc = 28, .strobe = S::PgmLow, .vppMin = kNmos21Min, .vppMax = kNmos21Max, .pulseMinUs = kNmosPulseUs,
     .pulseWarnUs = kNmosWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = false,
     .chipList = kList},
    {.part = "27C128",
     .description = "family model, 16 KB CMOS EPROM, 28 pins; 100 us /PGM pulses; ID 89 83",
     .packagePins = 28, .size = 16384, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 27, .vpp = 1,
     .vcc = 28, .strobe = S::PgmLow, .vppMin = kFamilyMin, .vppMax = kFamilyMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x89, .device = 0x83, .erasable = false,
     .chipList = kList},
    {.part = "27C020",
     .description = "family model, 256 KB CMOS EPROM, 32 pins; 100 us /PGM pulses on pin 31; ID 1E 86",
     .packagePins = 32, .size = 262144, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kFamilyMin, .vppMax = kFamilyMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x1E, .device = 0x86, .erasable = false,
     .chipList = kList},
    {.part = "27C040",
     .description = "family model, 512 KB CMOS EPROM, 32 pins; 100 us /CE pulses at Vpp on pin 1; ID 1E 0B",
     .packagePins = 32, .size = 524288, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 0, .vpp = 1,
     .vcc = 32, .strobe = S::CeLow, .vppMin = kFamilyMin, .vppMax = kFamilyMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = 0x1E, .device = 0x0B, .erasable = false,
     .chipList = kList},
};

// The generic rows of the sizes that maker rows fill: their virtual part is
// one of those makers' parts under the generic name.
struct GenericName {
    const char* part;
    const char* figuresOf;
};
const GenericName kGenericNames[] = {
    {.part = "27C256", .figuresOf = "AT27C256R"},
    {.part = "27C512", .figuresOf = "M27C512"},
    {.part = "27C010", .figuresOf = "AT27C010"},
    {.part = "27C080", .figuresOf = "M27C801"},
};

void registerPart(const EpromPart& part) {
    registerChipModel({.part = part.part,
                       .description = part.description,
                       .make = [&part](const ChipFaults& faults) { return makeEpromModel(part, faults); },
                       .facts = epromFacts(part)});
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
