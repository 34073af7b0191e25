#include <gtest/gtest.h>

#include "quorvel/host/read_passes.h"

namespace quorvel::host {
namespace {

TEST(ReadPasses, NamesEachByteThatDifferedWithItsBitsAndValues) {
    const std::vector<std::uint8_t> good{0x10, 0x20, 0x30, 0x40};
    std::vector<std::uint8_t> second = good, third = good;
    second[1] ^= 0x01;
    third[3] ^= 0x80;
    third[1] ^= 0x04;
    const std::vector<UnstableByte> found = unstableBytes({good, second, third});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].address, 1u);
    EXPECT_EQ(found[0].bits, 0x05);  // a bit in each of two passes
    EXPECT_EQ(found[0].values, (std::vector<std::uint8_t>{0x20, 0x21, 0x24}));
    EXPECT_EQ(found[1].address, 3u);
    EXPECT_EQ(found[1].bits, 0x80);
    EXPECT_EQ(unstableReport(found), "  00000001: bits 05 differ (read 20 21 24)\n"
                                     "  00000003: bits 80 differ (read 40 40 C0)\n");
    EXPECT_TRUE(unstableBytes({good, good, good}).empty());
    EXPECT_TRUE(unstableBytes({good}).empty());
}

TEST(ReadPasses, AScreenfulThenACount) {
    std::vector<std::uint8_t> first(100, 0), second(100, 1);
    const std::vector<UnstableByte> found = unstableBytes({first, second});
    ASSERT_EQ(found.size(), 100u);
    const std::string report = unstableReport(found, 20);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 21);
    EXPECT_NE(report.find("  ... and 80 more\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::host
