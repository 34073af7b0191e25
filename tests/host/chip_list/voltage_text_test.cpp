#include <gtest/gtest.h>

#include "quorvel/host/voltage_text.h"

TEST(FormatVoltage, HalfVoltSteps) {
    const struct {
        std::uint16_t tenths;
        const char* text;
    } cases[] = {{45, "4.5"}, {120, "12.0"}, {127, "12.5"}, {33, "3.5"}, {0, "0.0"}, {65535, "6553.5"}};
    for (const auto& c : cases) EXPECT_EQ(quorvel::host::formatVoltage(c.tenths), c.text) << c.tenths;
}
