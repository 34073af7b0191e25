// eraseprom on the virtual board, through the staged driver and the real host.
#include "module_rig.h"
#include "rig_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using quorvel::testing::ModuleRig;
using quorvel::testing::RecordingProgress;
using quorvel::testing::boardAtRest;
using quorvel::testing::randomImage;

quorvel::testing::RigSetup setup(const char* part, const char* boardLines = "") {
    return quorvel::testing::moduleSetup("eraseprom", part, boardLines);
}

// Erase attempts = the "bar back to 0" steps; each attempt's verify steps at 0 too.
unsigned eraseAttempts(const RecordingProgress& p) {
    unsigned zeroSteps = 0;
    for (const auto& e : p.events()) zeroSteps += e.kind == RecordingProgress::Kind::Step && e.value == 0;
    return zeroSteps / 2;
}

struct Row {
    const char* part;
    uint32_t size;
    uint32_t idValue;
};

// One listed part per row. Only the W27C512's identifier is confirmed (DA
// 08); the others have vid=0 and Read ID leaves them alone (0).
const Row kRows[] = {{"W27E257", 32768, 0},
                     {"W27C512", 65536, 0x000800DA},
                     {"W27C010", 131072, 0},
                     {"W27C020", 262144, 0},
                     {"W27E040", 524288, 0}};

class ErasepromRow : public ::testing::TestWithParam<Row> {};

TEST_P(ErasepromRow, WriteReadCompareEraseAndIdentify) {
    const Row row = GetParam();
    ModuleRig rig(setup(row.part));
    ASSERT_TRUE(rig.started());
    ASSERT_TRUE(rig.selectChip(row.part));
    ASSERT_EQ(rig.cb().size, row.size);

    auto bytes = randomImage(row.size, row.size);
    const uint32_t firstNonBlank = row.size / 2 + 3;
    std::fill(bytes.begin(), bytes.begin() + firstNonBlank, 0xFF);
    if (bytes[firstNonBlank] == 0xFF) bytes[firstNonBlank] = 0;
    ASSERT_NO_FATAL_FAILURE(quorvel::testing::expectWriteReadCompare(rig, bytes));
    rig.image().setByte(17, uint8_t(bytes[17] ^ 1));
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 1u);
    EXPECT_EQ(rig.image().markCount(), 1u);
    EXPECT_TRUE(rig.image().marked(17));
    EXPECT_EQ(rig.run(QV_CMD_BLANK), QV_NOT_BLANK);
    EXPECT_EQ(rig.cb().adr, firstNonBlank);

    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rig.cb().value, row.idValue);

    rig.progress().clear();
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), 0);
    EXPECT_EQ(eraseAttempts(rig.progress()), 1u);
    EXPECT_TRUE(boardAtRest(rig));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
    EXPECT_EQ(rig.messages(), (std::vector<std::string>{"1 Errors", quorvel::testing::idMessage(row.idValue)}));
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ErasepromRow, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.part); });

TEST(ErasepromBoard, APartThatNeverErasesGivesOneAfterTwentyAttempts) {
    ModuleRig rig(setup("W27C512", "noerase=1\n"));
    ASSERT_TRUE(rig.selectChip("W27C512"));
    rig.image().setByte(0xFFFF, 0x7F);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    const uint64_t before = rig.clock().now();
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_NOT_BLANK);
    EXPECT_EQ(eraseAttempts(rig.progress()), 20u);
    EXPECT_GE(rig.clock().now() - before, 20u * 100'000'000u); // twenty 100 ms pulses
    EXPECT_EQ(rig.messages(), std::vector<std::string>{quorvel::testing::hostReport("Erase error: 1", QV_NOT_BLANK)});
    EXPECT_TRUE(boardAtRest(rig));
}

TEST(ErasepromBoard, APartNeedingThreePulsesErasesOnTheThirdAttempt) {
    ModuleRig rig(setup("W27C010", "erasepasses=3\n"));
    ASSERT_TRUE(rig.selectChip("W27C010"));
    rig.image().setData(std::vector<uint8_t>(131072, 0x00));
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    rig.progress().clear();
    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
    EXPECT_EQ(eraseAttempts(rig.progress()), 3u);
    EXPECT_EQ(rig.run(QV_CMD_BLANK), 0);
}

// The W27C020 and W27E020 sheets verify the erase with Vpp still at 14 V: a
// byte a pulse has only partly erased reads FF in a plain read but not in
// that verify. Their group verifies so and gives the pulses the part needs;
// a plain-read verify (VfVpp 0) would stop a pulse early, and the bytes fall
// back once the part is powered off.
TEST(ErasepromBoard, TheW27C020EraseIsVerifiedWithVppAt14V) {
    struct Case {
        const char* part;
        std::int32_t vfvpp; // -1: the list's group as it is
        unsigned attempts;
        bool blankAfterwards;
    };
    for (const Case c : {Case{"W27C020", -1, 3, true}, Case{"W27E020", -1, 3, true}, Case{"W27C020", 0, 2, false}}) {
        SCOPED_TRACE(std::string(c.part) + " VfVpp " + std::to_string(c.vfvpp));
        ModuleRig rig(setup(c.part, "erasepasses=3\n"));
        ASSERT_TRUE(rig.selectChip(c.part));
        EXPECT_EQ(quorvel::testing::optionValue(rig, "VfVpp"), 140) << "the list's group 3";
        if (c.vfvpp >= 0) quorvel::testing::setOption(rig, "VfVpp", c.vfvpp);
        rig.image().setData(std::vector<uint8_t>(262144, 0x00));
        ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
        rig.progress().clear();
        EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
        EXPECT_EQ(eraseAttempts(rig.progress()), c.attempts);
        EXPECT_TRUE(boardAtRest(rig));
        EXPECT_EQ(rig.run(QV_CMD_BLANK), c.blankAfterwards ? 0 : QV_NOT_BLANK);
        if (!c.blankAfterwards) EXPECT_EQ(rig.cb().adr, 262144u * 2 / 3) << "the last third fell back";
        EXPECT_TRUE(rig.messages().empty());
    }
}

TEST(ErasepromBoard, CancelDuringTheVerifyEndsTheEraseWithZeroThatTheHostTellsAsCancelled) {
    ModuleRig rig(setup("W27C512", "noerase=1\n"));
    ASSERT_TRUE(rig.selectChip("W27C512"));
    rig.image().setByte(0xFFFF, 0x00);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    rig.progress().clear();
    rig.progress().cancelAtStep(4); // the pulse's step, then verify steps at 0, 1024, 2048
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), quorvel::host::kCommandCancelled);
    EXPECT_EQ(eraseAttempts(rig.progress()), 1u);
    EXPECT_TRUE(rig.messages().empty());
    EXPECT_TRUE(boardAtRest(rig));
    EXPECT_EQ(rig.progress().events().back().kind, RecordingProgress::Kind::Close);
}

TEST(ErasepromBoard, EmptySocketWithInsertionTestShowsOneMessageOnly) {
    ModuleRig rig(setup(""));
    ASSERT_TRUE(rig.selectChip("W27C040"));
    rig.cb().testins = 1;
    quorvel::testing::expectOnlyNotConnected(rig, {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE});
}

TEST(ErasepromBoard, AByteThatNeverProgramsGives105) {
    ModuleRig rig(setup("W27E257", "stuck=7FF0:80\n"));
    ASSERT_TRUE(rig.selectChip("W27E257"));
    rig.cb().checkwr = 1;
    rig.image().setByte(0x7FF0, 0x00);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x7FF0u);
    EXPECT_EQ(rig.cb().value, 0x80u);
    EXPECT_TRUE(boardAtRest(rig));
}

} // namespace
