// eraseprom on the virtual board, through the staged driver and the real host.
#include "module_rig.h"
#include "rig_helpers.h"
#include "../common/erase_progress.h"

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
using quorvel::testing::eraseAttempts;

quorvel::testing::RigSetup setup(const char* part, const char* boardLines = "") {
    return quorvel::testing::moduleSetup("eraseprom", part, boardLines);
}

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
