// The two board variants differ only in these points; everything else in
// the drivers is shared.
#pragma once

#include <cstdint>

namespace quorvel::drivers {

struct DriverVariant {
    // AND-mask of the first control write of a latch write (0xDF keeps the
    // data lines outputs while the latch takes its byte).
    std::uint8_t latchSelectMask;
    // Register reads per read command (codes 0x2, 0xA, 0xE, 0x8); the last one counts.
    unsigned readsPerCommand;
    // Before the port test: extended control register to byte mode and
    // control bit 5 cleared.
    bool byteModeBeforeTest;
    // AND-mask applied to the status read with control 0x06 (s6).
    std::uint8_t s6Mask;
    // Error bits 4-1 also need s6 bit 3.
    bool stepChecksNeedS6;
    // Error bit 0: s6 bit 3 set and bit 3 clear in the AND of the four step
    // statuses (true), or s6 bit 3 alone (false).
    bool bit0NeedsAllStepsClear;
    // Control register after the port test.
    std::uint8_t controlAfterTest;
};

//                                        select  reads  byte mode  s6    steps  bit 0  control
inline constexpr DriverVariant kPortlatch{0xFF,   1,     false,     0xFF, true,  true,  0x0C};
inline constexpr DriverVariant kPortlatchB{0xDF,  2,     true,      0xF8, false, false, 0x2C};

} // namespace quorvel::drivers
