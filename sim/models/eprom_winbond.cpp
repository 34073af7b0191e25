// Winbond electrically erasable EPROMs, 27C-compatible pinouts. Programmed at
// Vpp 12 V (the module's 100 us pulses: the sheets seen give no width);
// erased with 14 V on Vpp and on A9 and a >= 100 ms pulse (/CE low with /OE
// high, and /PGM low on parts that have it). Only the W27C512's identifier
// (DA 08) is confirmed; the others answer Read ID with their array.
// docs/chip-facts.md gives each figure's source.
#include "eprom_model.h"

namespace quorvel::sim {
namespace {

constexpr Tenths kVppMin = 115, kVppMax = 130;
constexpr std::uint32_t kPulseUs = 95, kWarnUs = 100000;
constexpr std::uint8_t kWinbond = 0xDA;
constexpr const char* kListed = "ERASEPROM";

using S = EpromStrobe;

// 28-pin parts: /CE 20, /OE 22, A9 24, Vcc 28; Vpp on pin 1 (W27x257) or on
// /OE (W27x512). 32-pin parts: Vpp 1, /CE 22, /OE 24, A9 26, Vcc 32, /PGM 31
// on the 1 and 2 Mbit parts, A18 on 31 of the 4 Mbit ones.
const EpromPart kParts[] = {
    {.part = "W27C257",
     .description = "32 KB electrically erasable EPROM, 27C256 pinout (Vpp pin 1); program 12 V, erase 14 V on Vpp and A9",
     .packagePins = 28, .size = 32768, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 1,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed},
    {.part = "W27E257",
     .description = "32 KB electrically erasable EPROM, 27C256 pinout (Vpp pin 1); program 12 V, erase 14 V on Vpp and A9",
     .packagePins = 28, .size = 32768, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 1,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed},
    {.part = "W27C512",
     .description = "64 KB electrically erasable EPROM, 27C512 pinout (/OE/Vpp); erase 14 V on /OE/Vpp and A9; ID DA 08",
     .packagePins = 28, .size = 65536, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 22,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = true, .manufacturer = kWinbond, .device = 0x08, .erasable = true,
     .chipList = kListed},
    {.part = "W27E512",
     .description = "64 KB electrically erasable EPROM, 27C512 pinout (/OE/Vpp); erase 14 V on /OE/Vpp and A9",
     .packagePins = 28, .size = 65536, .addressPins = kDip28Address, .ce = 20, .oe = 22, .pgm = 0, .vpp = 22,
     .vcc = 28, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed},
    {.part = "W27C010",
     .description = "128 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low",
     .packagePins = 32, .size = 131072, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed},
    {.part = "W27C020",
     .description = "256 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low; erase "
                    "verified with Vpp still at 14 V",
     .packagePins = 32, .size = 262144, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed,
     .verifyAtEraseVpp = true},
    {.part = "W27E020",
     .description = "256 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low; erase "
                    "verified with Vpp still at 14 V",
     .packagePins = 32, .size = 262144, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 31, .vpp = 1,
     .vcc = 32, .strobe = S::PgmLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed,
     .verifyAtEraseVpp = true},
    {.part = "W27E040",
     .description = "512 KB electrically erasable EPROM, 32 pins, A18 on pin 31 (no /PGM): erase pulse on /CE",
     .packagePins = 32, .size = 524288, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 0, .vpp = 1,
     .vcc = 32, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = kListed},
    // No sheet of the W27C040 was found: a board-row model with the W27E040's pins.
    {.part = "W27C040",
     .description = "board-row model, 512 KB electrically erasable EPROM, 32 pins, A18 on pin 31; erase pulse on /CE",
     .packagePins = 32, .size = 524288, .addressPins = kDip32Address, .ce = 22, .oe = 24, .pgm = 0, .vpp = 1,
     .vcc = 32, .strobe = S::CeLow, .vppMin = kVppMin, .vppMax = kVppMax, .pulseMinUs = kPulseUs,
     .pulseWarnUs = kWarnUs, .hasId = false, .manufacturer = 0, .device = 0, .erasable = true, .chipList = nullptr},
};

bool registerAll() {
    for (const EpromPart& part : kParts)
        registerChipModel({.part = part.part,
                           .description = part.description,
                           .make = [&part](const ChipFaults& faults) { return makeEpromModel(part, faults); },
                           .facts = epromFacts(part)});
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace quorvel::sim
