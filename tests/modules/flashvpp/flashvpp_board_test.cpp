// flashvpp on the virtual board, through the staged driver and the real host.
#include "module_rig.h"
#include "rig_helpers.h"
#include "../common/erase_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../jedecflash/port_tap.h"

namespace quorvel::testing {
namespace {

RigSetup setup(const std::string& part, const std::string& boardLines = "") {
    return moduleSetup("flashvpp", part, boardLines);
}

// An erased image with 00h at the given addresses.
std::vector<std::uint8_t> zerosAt(std::uint32_t size, std::initializer_list<std::uint32_t> addresses) {
    std::vector<std::uint8_t> bytes(size, 0xFF);
    for (std::uint32_t a : addresses) bytes[a] = 0x00;
    return bytes;
}

TEST(FlashvppBoard, EveryListedPartIdentifiesItselfWithTheListsVoltages) {
    struct Part {
        const char* name;
        std::uint32_t id;
    };
    const Part parts[] = {{"28F256A", 0x00B90089},  {"Am28F256", 0x00A10001}, {"28F512", 0x00B80089},
                          {"Am28F512", 0x00250001},  {"CAT28F512", 0x00B80031}, {"28F010", 0x00B40089},
                          {"Am28F010", 0x00A70001},  {"28F020", 0x00BD0089},   {"Am28F020", 0x002A0001}};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.name);
        ModuleRig rig(setup(part.name));
        ASSERT_TRUE(rig.selectChip(part.name));
        EXPECT_EQ(rig.cb().vpp, 120);
        bool quickPulse = false;
        for (const OptionDescriptor* o = rig.cb().options; o && o->kind; ++o)
            if (std::string(o->name) == "WrTime") quickPulse = o->value == 10;
        EXPECT_TRUE(quickPulse) << "the datasheets' 10 us program pulse";
        EXPECT_EQ(rig.run(QV_CMD_READ_ID), 0);
        EXPECT_EQ(rig.cb().value, part.id);
    }
    ModuleRig rig(setup("28F010"));
    EXPECT_EQ(rig.host().chips().chipCount(), std::size(parts));
}

TEST(FlashvppBoard, SoftwareIdentificationWithoutVppReadsTheArray) {
    // The start for Read ID routes no Vpp, and without 12 V the command
    // register of a 28F part is off: the bytes at 0 and 1 are array data.
    ModuleRig rig(setup("28F010"));
    ASSERT_TRUE(rig.selectChip("28F010"));
    rig.cb().vid = 0;
    EXPECT_EQ(rig.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rig.cb().value, 0x00FF00FFu);
}

TEST(FlashvppBoard, EraseNeedingTwoPassesVerifiesFromTheFirstFailedAddress) {
    ModuleRig rig(setup("28F512", "erasepasses=2"));
    ASSERT_TRUE(rig.selectChip("28F512"));
    rig.image().setData(std::vector<std::uint8_t>(65536, 0x00));
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    rig.progress().clear();
    rig.cb().testins = 0; // the verify's reads alone, none from the insertion test
    PortTap tap(rig.cb());
    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
    EXPECT_TRUE(rig.messages().empty());
    EXPECT_EQ(erasePassSteps(rig.progress(), 65536), (std::vector<std::uint32_t>{1, 2}));
    // The erase-verify commands: one per pass, the second at 0x8000 (the first
    // address the first pulse left programmed).
    const std::vector<int>& words = tap.words();
    std::vector<std::uint32_t> verifyAt;
    for (std::size_t i = 5; i < words.size(); ++i)
        if (words[i] == 0x0DA0 && (words[i - 5] & 0xF00) == 0x900)
            verifyAt.push_back(std::uint32_t(words[i - 5] & 0xFF) | std::uint32_t(words[i - 4] & 0xFF) << 8);
    EXPECT_EQ(verifyAt, (std::vector<std::uint32_t>{0x0000, 0x8000}));
    // Pre-programming reads every byte once at the program-verify margin; the
    // second verify reads 0x8000 and up once each: 0x8000 + 0x8000 reads in all.
    EXPECT_EQ(tap.count(0x0DC0), 0x10000u);
    EXPECT_EQ(tap.reads(), 0x10000u + 0x8000u + 1 + 0x8000u);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
}

TEST(FlashvppBoard, PartThatNeverErasesFailsWith10DAndOneMessage) {
    ModuleRig rig(setup("Am28F010", "noerase=1"));
    ASSERT_TRUE(rig.selectChip("Am28F010"));
    rig.image().setData(zerosAt(131072, {0x10}));
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    rig.progress().clear();
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 10D", QV_ERASE_FAILED)});
    // Passes 1 to 999 step the bar; the 1000th equals the total and closes the window.
    EXPECT_EQ(erasePassSteps(rig.progress(), 131072), passesUpTo(kPassLimit - 1));
    EXPECT_FALSE(rig.progress().isOpen());
    EXPECT_TRUE(boardAtRest(rig));
}

// A slow part needs more pulses than a typical one: it erases as long as it
// stays within the group's limit (Quick: 1000, Long: 500 of twice the length),
// and one pass beyond the limit fails with 0x10D.
TEST(FlashvppBoard, AnEraseGoesOnUpToTheGroupsPassLimit) {
    struct Case {
        const char* part;
        unsigned group; // 1 Quick, 2 Long
        std::uint32_t passesNeeded;
        std::uint32_t limit;
        int result;
    };
    const Case cases[] = {{"28F010", 1, 150, 1000, 0},          {"Am28F020", 1, 999, 1000, 0},
                          {"28F010", 1, 1001, 1000, QV_ERASE_FAILED}, {"CAT28F512", 2, 500, 500, 0},
                          {"CAT28F512", 2, 501, 500, QV_ERASE_FAILED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " needing " + std::to_string(c.passesNeeded));
        ModuleRig rig(setup(c.part, "erasepasses=" + std::to_string(c.passesNeeded)));
        ASSERT_TRUE(rig.selectChip(c.part));
        const host::AlgDef* group = rig.host().chips().algDefAt(c.group);
        ASSERT_NE(group, nullptr);
        for (const host::CfgKeyValue& param : group->params) setOption(rig, param.name.c_str(), param.value);
        rig.image().setData(zerosAt(rig.cb().size, {0x10, rig.cb().size - 1}));
        ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
        rig.progress().clear();
        const std::uint64_t before = rig.clock().now();
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), c.result);
        const std::uint32_t passes = std::min(c.passesNeeded, c.limit);
        EXPECT_EQ(erasePassSteps(rig.progress(), rig.cb().size, c.limit),
                  passesUpTo(passes == c.limit ? c.limit - 1 : passes));
        // Each pass: the pulse, then the same wait before the verify.
        const std::uint64_t pulseNs = c.group == 1 ? 10'000'000u : 20'000'000u;
        EXPECT_GE(rig.clock().now() - before, 2 * passes * pulseNs);
        if (c.result == 0) {
            EXPECT_TRUE(rig.messages().empty());
            EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
        } else {
            EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 10D", QV_ERASE_FAILED)});
        }
        EXPECT_TRUE(boardAtRest(rig));
    }
}

TEST(FlashvppBoard, DNnumZeroGivesOneProgramOperation) {
    // The bytes at 0x10 and 0x20 take only on their second program operation.
    ModuleRig rig(setup("28F020", "weak=10:2,20:2"));
    ASSERT_TRUE(rig.selectChip("28F020"));
    rig.image().setData(zerosAt(262144, {0x10, 0x20}));
    setOption(rig, "Nnum", 0);
    PortTap tap(rig.cb());
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x10u);
    EXPECT_EQ(rig.cb().value, 0xFFu);
    EXPECT_EQ(tap.count(0x0D40), 1u) << "one program set-up, for the failing byte: the 0xFF bytes are only read";
    EXPECT_EQ(rig.messages(), std::vector<std::string>{writeFailedReport(rig, 0x10, 0xFF)});

    // With one retry: 0x10 has had its first operation already, 0x20 takes two.
    setOption(rig, "Nnum", 1);
    tap.clear();
    rig.progress().cancelAtStep(2); // the steps at 0 and 0x1000
    EXPECT_EQ(rig.run(QV_CMD_WRITE), 0);
    EXPECT_EQ(tap.count(0x0D40), 1u + 2u);
}

TEST(FlashvppBoard, ProgramVerifyGivesPulsesUntilTheByteHoldsAtTheMargin) {
    // The byte at 0x10 reads programmed after one pulse but passes program
    // verify only after two more; below the margin it would lose its bits at
    // the next power-down, and the compare after the write would find it.
    ModuleRig rig(setup("28F010", "margin=10:2"));
    ASSERT_TRUE(rig.selectChip("28F010"));
    rig.image().setData(zerosAt(131072, {0x10, 0x11}));
    PortTap tap(rig.cb());
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), 0);
    // The 0xFF bytes are only read back, so only 0x10 and 0x11 see program operations.
    EXPECT_EQ(tap.count(0x0D40), 3u + 1u) << "three program operations at 0x10, one at 0x11";
    EXPECT_EQ(tap.count(0x0DC0), 3u + 1u) << "each ends with program verify";
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 0u);

    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), 0);
    setOption(rig, "Nnum", 1); // one retry is not enough for the margin
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x10u);
    EXPECT_EQ(rig.cb().value, 0xFFu) << "at the margin the byte still reads erased";
}

TEST(FlashvppBoard, WritingWithoutTwelveVoltsFails) {
    ModuleRig rig(setup("28F010"));
    ASSERT_TRUE(rig.selectChip("28F010"));
    rig.cb().vpp = 0; // the routing then leaves Vpp off the chip
    std::vector<std::uint8_t> bytes(131072, 0xFF);
    bytes[0] = 0x5A;
    rig.image().setData(bytes);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().value, 0xFFu);
}

TEST(FlashvppBoard, NoChipSelectedTouchesNothing) {
    ModuleRig rig(setup("28F020"));
    ASSERT_TRUE(rig.selectChip("28F020"));
    rig.cb().size = 1048576;
    EXPECT_EQ(rig.run(QV_CMD_SELECT), QV_NO_CHIP);
    PortTap tap(rig.cb());
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE, QV_CMD_READ_ID})
        EXPECT_EQ(rig.run(code), QV_NO_CHIP) << code;
    EXPECT_TRUE(tap.words().empty());
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_NO_CHIP);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 102", QV_NO_CHIP)});
}

TEST(FlashvppBoard, EmptySocketWithInsertionTestFailsEveryChipCommandWithOneMessage) {
    ModuleRig rig(setup(""));
    ASSERT_TRUE(rig.selectChip("Am28F256")); // no id=: the module's own test tells it
    rig.cb().testins = 1;
    quorvel::testing::expectOnlyNotConnected(rig, {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE},
                                             "Chip not connected!");
    EXPECT_FALSE(rig.progress().isOpen());
}

} // namespace
} // namespace quorvel::testing
