// Split and merge of ROM sets, checked against srec_cat's -split filter.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "format_test_helpers.h"
#include "quorvel/image/rom_set.h"
#include "temp_folder.h"

namespace {

using namespace quorvel::image;
using quorvel::testing::patternImage;
using quorvel::testing::srecCat;
using quorvel::testing::TempFolder;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RomSet, EveryLaneEqualsSrecCatsSplitAndMergesBack) {
    TempFolder folder;
    const std::vector<std::uint8_t> whole = patternImage(4096, 7);
    const std::string wholePath = folder.file("whole.bin");
    std::ofstream(wholePath, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size()));
    for (unsigned chips : {2u, 4u}) {
        for (unsigned width : {1u, 2u}) {
            std::vector<std::uint8_t> merged(whole.size(), 0xFF);
            for (unsigned part = 0; part < chips; ++part) {
                SCOPED_TRACE(std::to_string(chips) + " chips, part " + std::to_string(part) + ", width " +
                             std::to_string(width));
                const RomLane lane{chips, part, width};
                ASSERT_EQ(laneError(lane), "");
                const std::string partPath = folder.file("part.bin");
                ASSERT_TRUE(srecCat({wholePath, "-binary", "-split", std::to_string(chips * width),
                                     std::to_string(part * width), std::to_string(width), "-o", partPath, "-binary"}));
                const std::vector<std::uint8_t> chip = splitLane(whole, lane);
                EXPECT_EQ(chip.size(), whole.size() / chips);
                EXPECT_EQ(chip, readFile(partPath));
                mergeLane(merged, chip, lane);
            }
            EXPECT_EQ(merged, whole) << chips << " chips, width " << width;
        }
    }
}

TEST(RomSet, MergeLeavesTheOtherLanes) {
    std::vector<std::uint8_t> whole = {0, 1, 2, 3, 4, 5, 6, 7};
    mergeLane(whole, std::vector<std::uint8_t>{0xA0, 0xA1}, RomLane{4, 3, 1});
    EXPECT_EQ(whole, (std::vector<std::uint8_t>{0, 1, 2, 0xA0, 4, 5, 6, 0xA1}));
    mergeLane(whole, std::vector<std::uint8_t>{0xB0, 0xB1, 0xB2, 0xB3}, RomLane{2, 0, 2});
    EXPECT_EQ(whole, (std::vector<std::uint8_t>{0xB0, 0xB1, 2, 0xA0, 0xB2, 0xB3, 6, 0xA1}));
}

TEST(RomSet, LanesAreNamedAndCheckedAsMessagesSayThem) {
    EXPECT_EQ(laneName({2, 0, 1}), "even chip, part 0 of 2");
    EXPECT_EQ(laneName({2, 1, 1}), "odd chip, part 1 of 2");
    EXPECT_EQ(laneName({4, 1, 1}), "part 1 of 4");
    EXPECT_EQ(laneName({2, 1, 2}), "part 1 of 2 in 16-bit words");
    EXPECT_EQ(laneError({3, 0, 1}), "a set has 2 or 4 chips, not 3");
    EXPECT_EQ(laneError({2, 2, 1}), "part 2 of 2: parts count from 0 to 1");
    EXPECT_EQ(laneError({4, 0, 4}), "a lane is 1 or 2 bytes wide, not 4");
}

} // namespace
