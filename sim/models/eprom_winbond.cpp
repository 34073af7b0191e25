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
    {"W27C257", "32 KB electrically erasable EPROM, 27C256 pinout (Vpp pin 1); program 12 V, erase 14 V on Vpp and A9",
     28, 32768, kDip28Address, 20, 22, 0, 1, 28, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     kListed},
    {"W27E257", "32 KB electrically erasable EPROM, 27C256 pinout (Vpp pin 1); program 12 V, erase 14 V on Vpp and A9",
     28, 32768, kDip28Address, 20, 22, 0, 1, 28, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     kListed},
    {"W27C512", "64 KB electrically erasable EPROM, 27C512 pinout (/OE/Vpp); erase 14 V on /OE/Vpp and A9; ID DA 08",
     28, 65536, kDip28Address, 20, 22, 0, 22, 28, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, true, kWinbond, 0x08,
     true, kListed},
    {"W27E512", "64 KB electrically erasable EPROM, 27C512 pinout (/OE/Vpp); erase 14 V on /OE/Vpp and A9", 28, 65536,
     kDip28Address, 20, 22, 0, 22, 28, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true, kListed},
    {"W27C010", "128 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low", 32, 131072,
     kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true, kListed},
    {"W27C020", "256 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low; erase "
                "verified with Vpp still at 14 V",
     32, 262144, kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     kListed, true},
    {"W27E020", "256 KB electrically erasable EPROM, 32 pins with /PGM; erase pulse on /PGM with /CE low; erase "
                "verified with Vpp still at 14 V",
     32, 262144, kDip32Address, 22, 24, 31, 1, 32, S::PgmLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     kListed, true},
    {"W27E040", "512 KB electrically erasable EPROM, 32 pins, A18 on pin 31 (no /PGM): erase pulse on /CE", 32,
     524288, kDip32Address, 22, 24, 0, 1, 32, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     kListed},
    // No sheet of the W27C040 was found: a board-row model with the W27E040's pins.
    {"W27C040", "board-row model, 512 KB electrically erasable EPROM, 32 pins, A18 on pin 31; erase pulse on /CE", 32,
     524288, kDip32Address, 22, 24, 0, 1, 32, S::CeLow, kVppMin, kVppMax, kPulseUs, kWarnUs, false, 0, 0, true,
     nullptr},
};

bool registerAll() {
    for (const EpromPart& part : kParts)
        registerChipModel({part.part, part.description,
                           [&part](const ChipFaults& faults) { return makeEpromModel(part, faults); },
                           epromFacts(part)});
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace quorvel::sim
