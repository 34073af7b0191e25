// EPROMs in the 32-pin socket: UV-erasable 27-series parts and Winbond's
// electrically erasable ones. One model driven by a row of datasheet facts:
// pinout, the way the part strobes a program pulse, its programming voltage
// range and pulse length, its intelligent identifier and (Winbond) its erase.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {

// How a part's program pulse looks on its pins (Vpp in range throughout).
enum class EpromStrobe {
    CeLow,  // /CE low while /OE is high (or carries Vpp): 27C256, 27C512, 27C040, 27C080, 2732
    PgmLow, // /PGM low while /CE is low and /OE high: 27C64, 27C128, 27C010, 27C020
    CeHigh, // /CE/PGM high while /OE is high: 2716
};

struct EpromPart {
    const char* part;
    const char* description;
    int packagePins;                  // 24, 28 or 32; the part sits bottom-aligned
    std::uint32_t size;
    std::array<std::uint8_t, 20> addressPins; // package pins of A0, A1, ...; 0 ends the list
    std::uint8_t ce, oe, pgm, vpp, vcc;        // package pins; pgm 0 = none
    EpromStrobe strobe;
    Tenths vppMin, vppMax;            // programming voltage range
    std::uint32_t pulseMinUs;         // shortest pulse that programs
    std::uint32_t pulseWarnUs;        // a pulse beyond this is driven outside the datasheet
    bool hasId;
    std::uint8_t manufacturer, device;
    bool erasable;                    // Winbond: 14 V on Vpp and A9 with a >= 100 ms pulse
    const char* chipList;             // the module chip list that names the part; nullptr: a board-row model
    // Winbond parts whose sheet verifies the erase with Vpp still at 14 V: a
    // byte that an erase pulse has only partly erased reads FF in a plain read
    // but not in that erase verify, and falls back when the part is powered off.
    bool verifyAtEraseVpp = false;
};

// What the chip list must agree with: Read ID shows the device code in bits
// 16-23 and the manufacturer code in bits 0-7.
inline PartFacts epromFacts(const EpromPart& part) {
    return {.module = part.chipList ? part.chipList : "",
            .size = part.size,
            .identifier = part.hasId ? std::uint32_t(part.device) << 16 | part.manufacturer : 0u,
            .identifierConfirmed = part.hasId,
            .vppMin = part.vppMin,
            .vppMax = part.vppMax};
}

std::unique_ptr<ChipModel> makeEpromModel(const EpromPart& part, const ChipFaults& faults);

// The package pin lists, A0 upward.
inline constexpr std::array<std::uint8_t, 20> kDip24Address2716{8, 7, 6, 5, 4, 3, 2, 1, 23, 22, 19};
inline constexpr std::array<std::uint8_t, 20> kDip24Address2732{8, 7, 6, 5, 4, 3, 2, 1, 23, 22, 19, 21};
// 28-pin JEDEC: A0-A15 (A13 = pin 26, A14 = pin 27, A15 = pin 1); a part uses the first log2(size).
inline constexpr std::array<std::uint8_t, 20> kDip28Address{10, 9, 8, 7, 6, 5, 4, 3, 25, 24, 21, 23, 2, 26, 27, 1};
// 32-pin JEDEC: A0-A19 (A16 = 2, A17 = 30, A18 = 31, A19 = 1).
inline constexpr std::array<std::uint8_t, 20> kDip32Address{12, 11, 10, 9, 8, 7, 6, 5, 27, 26,
                                                            23, 25, 4, 28, 29, 3, 2, 30, 31, 1};

} // namespace quorvel::sim
