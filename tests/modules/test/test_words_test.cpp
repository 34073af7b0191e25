// The board tester's exact port words and service calls, recorded from the
// real staged test.so.
#include <gtest/gtest.h>

#include "recording_host.h"

namespace quorvel::testing {
namespace {

using Log = std::vector<std::string>;

const Log kPowerUp = {"8580", "8780", "voltage 50,120,120", "wait 100000", "progress 64,0"};

class TestModuleWords : public ::testing::Test {
protected:
    RecordingHost host{"test.so"};
};

TEST_F(TestModuleWords, DescribeOffersOnlyTestAndNoOptions) {
    host.loadAndSelect(1024);
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k) EXPECT_EQ(host.cb().supported[k] != 0, k == 1 || k == 9) << k;
    EXPECT_EQ(host.cb().options, nullptr);
    EXPECT_EQ(host.cb().emptyval, 0xFFu);
    EXPECT_EQ(host.cb().reserved, 6);
    ASSERT_NE(host.cb().credit, nullptr);
    EXPECT_NE(std::string(host.cb().credit).find("hardware tester"), std::string::npos);
    for (int cmd : {2, 3, 4, 5, 7, 8, 10, 11}) EXPECT_EQ(host.call(cmd), QV_NOT_IMPLEMENTED) << cmd;
    EXPECT_TRUE(host.log.empty());
}

TEST_F(TestModuleWords, Test0StepsThroughTheVppTable) {
    host.loadAndSelect(1024);
    EXPECT_EQ(host.call(QV_CMD_TEST), 0);
    Log expected = kPowerUp;
    expected.insert(expected.end(), {"progress 0,1", "0F91", "0BC0", "voltage 50,55,120", "message 41 Set Vpp=5.5V",
                                     "voltage 50,125,120", "message 41 Set Vpp=12.5V", "voltage 50,260,120",
                                     "message 41 Set Vpp=26.0V", "progress 0,1", "0000"});
    EXPECT_EQ(host.log, expected);
}

TEST_F(TestModuleWords, Test0CancelInTheFirstBoxEndsAfterOneVoltageStep) {
    host.loadAndSelect(1024);
    host.messageAnswers = {QV_IDCANCEL};
    EXPECT_EQ(host.call(QV_CMD_TEST), 0);
    Log expected = kPowerUp;
    expected.insert(expected.end(), {"progress 0,1", "0F91", "0BC0", "voltage 50,55,120", "message 41 Set Vpp=5.5V",
                                     "progress 0,1", "0000"});
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(host.voltageCalls, 2) << "the power-up's and the first step's";
}

TEST_F(TestModuleWords, Test1FirstPassWalksOneBitThroughFiveLatches) {
    host.loadAndSelect(2048);
    host.progressAnswer = [](std::uint32_t, int kind) { return kind == 2 ? 1 : 0; }; // cancel at the first step
    EXPECT_EQ(host.call(QV_CMD_TEST), 0);
    Log expected = kPowerUp;
    for (unsigned bit = 1; bit <= 0x80; bit <<= 1) {
        char w[5][8];
        std::snprintf(w[0], 8, "09%02X", bit);
        std::snprintf(w[1], 8, "0D%02X", bit);
        std::snprintf(w[2], 8, "01%02X", bit);
        std::snprintf(w[3], 8, "0B%02X", 0x80 | (bit & 0x3F));
        std::snprintf(w[4], 8, "06%02X", bit);
        expected.insert(expected.end(), {w[0], w[1], w[2], w[3], w[4]});
    }
    expected.insert(expected.end(), {"progress 0,2", "progress 0,1", "0000"});
    EXPECT_EQ(host.log, expected);
}

TEST_F(TestModuleWords, TogglingTestsStartLikeThis) {
    struct Case { std::uint32_t size; Log start; };
    const Case cases[] = {
        {4096, {"voltage 50,120,0", "0B40", "0F01", "wait 100", "0F00", "wait 100", "progress 0,2"}},
        {8192, {"voltage 50,120,0", "0F01", "0B40", "wait 100", "0B00", "wait 100", "progress 0,2"}},
    };
    for (const Case& c : cases) {
        host.loadAndSelect(c.size);
        host.progressAnswer = [](std::uint32_t, int kind) { return kind == 2 ? 1 : 0; };
        EXPECT_EQ(host.call(QV_CMD_TEST), 0);
        Log expected = kPowerUp;
        expected.insert(expected.end(), c.start.begin(), c.start.end());
        expected.insert(expected.end(), {"progress 0,1", "0000"});
        EXPECT_EQ(host.log, expected) << c.size;
    }
}

// Full runs: every step position from 0 to size - 1, the right number of
// words and the half periods of the toggles.
TEST_F(TestModuleWords, FullRunsOfTests1To3) {
    struct Case { std::uint32_t size; unsigned callsPerPosition; std::size_t words; std::uint64_t waitedUs; };
    const Case cases[] = {
        {2048, 100, 2 + 204800u * 40 + 1, 100000},
        {4096, 1, 2 + 1 + 409600u * 2 + 1, 100000 + 409600ull * 200},
        {8192, 1, 2 + 1 + 819200u * 2 + 1, 100000 + 819200ull * 200},
    };
    for (const Case& c : cases) {
        host.loadAndSelect(c.size);
        host.logPortWordsAndWaits = false;
        host.portWordCount = 0;
        host.waitedUs = 0;
        EXPECT_EQ(host.call(QV_CMD_TEST), 0);
        Log steps;
        for (const std::string& entry : host.log)
            if (entry.rfind("progress", 0) == 0) steps.push_back(entry);
        ASSERT_EQ(steps.size(), 1 + c.size * c.callsPerPosition + 1) << c.size;
        EXPECT_EQ(steps.front(), "progress 64,0");
        EXPECT_EQ(steps.back(), "progress 0,1");
        for (std::uint32_t k = 0; k < c.size * c.callsPerPosition; ++k)
            ASSERT_EQ(steps[k + 1], "progress " + std::to_string(k / c.callsPerPosition) + ",2") << c.size << " " << k;
        EXPECT_EQ(host.portWordCount, c.words) << c.size;
        EXPECT_EQ(host.waitedUs, c.waitedUs) << c.size;
        host.logPortWordsAndWaits = true;
    }
}

TEST_F(TestModuleWords, NoTestSelectedOpensClosesAndResets) {
    host.loadAndSelect(16384);
    host.cb().size = 16384;
    EXPECT_EQ(host.call(QV_CMD_SELECT), QV_NO_CHIP);
    host.log.clear();
    EXPECT_EQ(host.call(QV_CMD_TEST), 0);
    EXPECT_EQ(host.log, (Log{"progress 64,0", "progress 0,1", "0000"}));
    EXPECT_EQ(host.voltageCalls, 0);
}

} // namespace
} // namespace quorvel::testing
