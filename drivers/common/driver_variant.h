// The two board variants differ only in these points; everything else in
// the drivers is shared.
#pragma once

#include <cstdint>

namespace quorvel::drivers {

struct DriverVariant {
    // AND-mask of the first control write of a latch write (0xDF keeps the
    // data lines outputs while the latch takes its byte).
    std::uint8_t latchSelectMask;
    // Register reads per read command (the QV_READ_* codes); the last one counts.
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

inline constexpr DriverVariant kPortlatch{
    .latchSelectMask = 0xFF,
    .readsPerCommand = 1,
    .byteModeBeforeTest = false,
    .s6Mask = 0xFF,
    .stepChecksNeedS6 = true,
    .bit0NeedsAllStepsClear = true,
    .controlAfterTest = 0x0C,
};
inline constexpr DriverVariant kPortlatchB{
    .latchSelectMask = 0xDF,
    .readsPerCommand = 2,
    .byteModeBeforeTest = true,
    .s6Mask = 0xF8,
    .stepChecksNeedS6 = false,
    .bit0NeedsAllStepsClear = false,
    .controlAfterTest = 0x2C,
};

} // namespace quorvel::drivers
