// jedecflash on the virtual board, through the staged driver and the real host.
#include "module_rig.h"
#include "rig_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "port_tap.h"

namespace quorvel::testing {
namespace {

RigSetup setup(const std::string& part, const std::string& boardLines = "") {
    return moduleSetup("jedecflash", part, boardLines);
}

TEST(JedecflashBoard, EveryListedPartIsA5VPartWithOneOfTheThreeCommandStyles) {
    // The shipped list alone; each part's identifier is checked against the
    // board in the chip list tests.
    RigSetup shipped;
    shipped.module = "jedecflash";
    ModuleRig rig(shipped);
    ASSERT_TRUE(rig.started());
    ASSERT_GE(rig.host().chips().chipCount(), 60u);
    for (const host::ChipEntry& chip : rig.host().chips().chips()) {
        SCOPED_TRACE(chip.name);
        ASSERT_TRUE(rig.selectChip(chip.name));
        EXPECT_EQ(rig.cb().vpp, 0) << "5 V parts: nothing routed to pin 1";
        const std::pair<int, int> style{optionValue(rig, "Adr1"), optionValue(rig, "Adr2")};
        EXPECT_TRUE(style == std::pair(0x5555, 0x2AAA) || style == std::pair(0x555, 0x2AA) ||
                    style == std::pair(0x555, 0xAAA))
            << std::hex << style.first << "/" << style.second;
        EXPECT_GE(optionValue(rig, "MaxWT"), 50);
        EXPECT_GE(optionValue(rig, "ErTime"), 200000) << "at least 200 ms of erase polls";
    }
}

TEST(JedecflashBoard, ReadIdInBothModes) {
    // Am29F010B answers both; the chip list gives it vid=120.
    ModuleRig rig(setup("Am29F010B"));
    ASSERT_TRUE(rig.selectChip("Am29F010B"));
    EXPECT_EQ(rig.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rig.cb().value, 0x00200001u);
    rig.cb().vid = 0;
    EXPECT_EQ(rig.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rig.cb().value, 0x00200001u);
    EXPECT_TRUE(boardAtRest(rig));
}

TEST(JedecflashBoard, ByteThatNeverShowsBit7ExhaustsDMaxWT) {
    ModuleRig rig(setup("SST39SF010A", "nopoll=100"));
    ASSERT_TRUE(rig.selectChip("SST39SF010A"));
    std::vector<std::uint8_t> bytes(131072, 0xFF);
    bytes[0x100] = 0x12;
    rig.image().setData(bytes);
    PortTap tap(rig.cb());
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x100u);
    EXPECT_EQ(rig.cb().value, 0x92u);
    // After the failing byte's data write cycle: DMaxWT polls and the comparison.
    const std::vector<int>& words = tap.words();
    const auto lastWrite = std::find(words.rbegin(), words.rend(), 0x0D12);
    ASSERT_NE(lastWrite, words.rend());
    EXPECT_EQ(std::count(words.rbegin(), lastWrite, 0x0E00), 50 + 1);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{writeFailedReport(rig, 0x100, 0x92)});
    EXPECT_TRUE(boardAtRest(rig));
}

TEST(JedecflashBoard, CommandAddressesFromTheOptionsReachTheChip) {
    // The AMD group sets 0x555/0x2AA; the Atmel part decodes A14-A0 and
    // ignores them, the AMD part takes them.
    for (const char* part : {"Am29F040B", "AT49F040"}) {
        SCOPED_TRACE(part);
        ModuleRig rig(setup(part));
        ASSERT_TRUE(rig.selectChip(part));
        setOption(rig, "Adr1", 1365);
        setOption(rig, "Adr2", 682);
        rig.cb().testins = 0; // one 0x8580 in the start, none from the insertion test
        std::vector<std::uint8_t> bytes(524288, 0xFF);
        bytes[0] = 0x00;
        rig.image().setData(bytes);
        PortTap tap(rig.cb());
        rig.progress().cancelAtStep(1);
        const int result = rig.run(QV_CMD_WRITE);
        const bool amd = std::string(part) == "Am29F040B";
        EXPECT_EQ(result, amd ? 0 : QV_PROGRAM_FAILED);
        // Every command cycle (0x09 L, 0x0B pgB, 0x01 M): 0x555, 0x2AA, 0x555.
        std::size_t cycles = 0;
        const std::vector<int>& words = tap.words();
        for (std::size_t i = 0; i + 2 < words.size(); ++i) {
            if ((words[i] & 0xF00) != 0x900 || words[i + 1] != 0x0B74) continue;
            const bool second = cycles++ % 3 == 1;
            EXPECT_EQ(words[i], second ? 0x09AA : 0x0955) << cycles;
            EXPECT_EQ(words[i + 2], second ? 0x0102 : 0x0105) << cycles;
        }
        EXPECT_EQ(cycles, 3 * (tap.count(0x8580) - 1)) << "three command cycles per byte after the start";
        EXPECT_GT(cycles, 0u);
    }
}

TEST(JedecflashBoard, LockThenWritingTheBootBlockFails) {
    ModuleRig rig(setup("AT49F001N"));
    ASSERT_TRUE(rig.selectChip("AT49F001N"));
    // No row names a lock (its enabling bytes are not confirmed), so the host
    // does not offer it; the module's sequence is the one a lock= row gets.
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), quorvel::host::kCommandRefused);
    EXPECT_EQ(rig.run(QV_CMD_LOCK), 0);
    EXPECT_TRUE(boardAtRest(rig));
    EXPECT_TRUE(rig.messages().empty());
    std::vector<std::uint8_t> bytes(131072, 0xFF);
    bytes[0x3FFF] = 0x00; // the last byte of the 16 KB boot block
    rig.image().setData(bytes);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x3FFFu);
    EXPECT_EQ(rig.cb().value, 0xFFu);

    // Outside the boot block the part still programs.
    bytes[0x3FFF] = 0xFF;
    bytes[0x4000] = 0x00;
    rig.image().setData(bytes);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), 0);
}

TEST(JedecflashBoard, NoChipSelectedTouchesNothing) {
    ModuleRig rig(setup("Am29F040B"));
    ASSERT_TRUE(rig.selectChip("Am29F040B"));
    rig.cb().size = 1048576; // a chip list entry no row fits
    EXPECT_EQ(rig.run(QV_CMD_SELECT), QV_NO_CHIP);
    PortTap tap(rig.cb());
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE, QV_CMD_READ_ID,
                     QV_CMD_LOCK})
        EXPECT_EQ(rig.run(code), QV_NO_CHIP) << code;
    EXPECT_TRUE(tap.words().empty());
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_READ), QV_NO_CHIP);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Read error: 102", QV_NO_CHIP)});
}

TEST(JedecflashBoard, EraseWindowStaysOpenBelowItsTotalAndACancelEndsTheWait) {
    ModuleRig rig(setup("MX29F040"));
    ASSERT_TRUE(rig.selectChip("MX29F040"));
    const std::int32_t polls = 64000000; // the AMD group's limit
    rig.progress().clear();
    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
    // The erase wait's window, up to its close; the blank check after it has its own.
    const auto& all = rig.progress().events();
    const auto close = std::find_if(all.begin(), all.end(), [](const RecordingProgress::Event& e) {
        return e.kind == RecordingProgress::Kind::Close;
    });
    ASSERT_NE(close, all.end());
    const std::vector<RecordingProgress::Event> events(all.begin(), close + 1);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), (RecordingProgress::Event{RecordingProgress::Kind::Open, polls / 32}));
    EXPECT_EQ(events.back().kind, RecordingProgress::Kind::Close);
    std::uint32_t previous = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].kind, RecordingProgress::Kind::Step);
        EXPECT_LT(events[i].value, std::uint32_t(polls / 32));
        EXPECT_GT(events[i].value, previous);
        previous = events[i].value;
    }
    // A 4 s erase of 1 us polls: a step about every 2 ms.
    EXPECT_GT(events.size(), 1500u);
    EXPECT_LT(events.size(), 2500u);

    rig.progress().clear();
    rig.progress().cancelAtStep(3);
    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0) << "a cancel is no verdict on the chip";
    rig.progress().clear();
    rig.progress().cancelAtStep(3);
    const std::uint64_t before = rig.clock().now();
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), quorvel::host::kCommandCancelled);
    // The identifier read first and the erase's start take 100 ms each.
    EXPECT_LT(rig.clock().now() - before, 400000000u) << "the wait ended at the cancel, well before 4 s";
    EXPECT_FALSE(rig.progress().isOpen());
    EXPECT_TRUE(boardAtRest(rig));
    EXPECT_TRUE(rig.messages().empty());
}

TEST(JedecflashBoard, EraseThatNeverShowsCompletionIsAnEraseError) {
    // A part that never erases stays busy: DQ7 0, DQ6 toggling on each poll,
    // whatever the last poll happens to see.
    ModuleRig rig(setup("SST39SF010A", "noerase=1"));
    ASSERT_TRUE(rig.selectChip("SST39SF010A"));
    for (std::int32_t polls : {1000, 1001}) {
        rig.boxes().clear();
        setOption(rig, "ErTime", polls);
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_ERASE_FAILED) << polls;
        EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 10D\r\nNot erased at 01FFFF", QV_ERASE_FAILED)});
        EXPECT_TRUE(boardAtRest(rig));
    }
}

TEST(JedecflashBoard, EmptySocketWithInsertionTestFailsEveryChipCommandWithOneMessage) {
    ModuleRig rig(setup(""));
    ASSERT_TRUE(rig.selectChip("AT29C256")); // no id=: the module's own test tells it
    rig.cb().testins = 1;
    quorvel::testing::expectOnlyNotConnected(
        rig, {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE}, "Chip not connected!");
    EXPECT_FALSE(rig.progress().isOpen());
}

TEST(JedecflashBoard, AnAm29F010BThatNeverErasesFailsWith10DAfterItsPolls) {
    ModuleRig rig(setup("Am29F010B", "noerase=1"));
    ASSERT_TRUE(rig.selectChip("Am29F010B"));
    std::vector<std::uint8_t> bytes(131072, 0x00);
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    // The AMD group allows 64,000,000 polls; a shorter limit keeps the test quick.
    setOption(rig, "ErTime", 2000000);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 10D\r\nNot erased at 01FFFF", QV_ERASE_FAILED)});
    EXPECT_TRUE(boardAtRest(rig));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 1) << "the chip is as it was";
}

// inSocket, written with one byte, under the Am29F040B row: Erase and
// Write each stop with the one message (a question is answered No) and the
// chip keeps its byte. (Lock is not offered for the Am29F040B at all.)
void expectChangesStopUnderTheAm29F040BRow(const std::string& inSocket, int result, const std::string& message,
                                           bool asks) {
    ModuleRig rig(setup(inSocket));
    ASSERT_TRUE(rig.selectChip(inSocket));
    std::vector<std::uint8_t> bytes(524288, 0xFF);
    bytes[0x4000] = 0x12;
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);

    ASSERT_TRUE(rig.selectChip("Am29F040B"));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), quorvel::host::kCommandRefused);
    for (int code : {QV_CMD_ERASE, QV_CMD_WRITE}) {
        rig.boxes().clear();
        if (asks) rig.answer(QV_IDNO);
        EXPECT_EQ(rig.runDeviceCommand(code), result) << code;
        EXPECT_EQ(rig.messages(), std::vector<std::string>{message}) << code;
        EXPECT_TRUE(boardAtRest(rig));
    }
    ASSERT_TRUE(rig.selectChip(inSocket));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 1) << "nothing was erased";
    EXPECT_EQ(rig.cb().adr, 0x4000u);
}

// An MX29F040 answers the AMD identification at 555/2AA as the Am29F040B
// does, with its own maker code.
TEST(JedecflashBoard, AnMX29F040WhereAnAm29F040BIsChosenIsAWrongChip) {
    expectChangesStopUnderTheAm29F040BRow(
        "MX29F040", quorvel::host::kCommandWrongChip,
        "Wrong chip: the ID reads 00A400C2, Am29F040B has 00A40001\r\nGo on anyway?", true);
}

// An AT49F040 decodes A14-A0, so the Am29F040B's identification at 555/2AA
// reads its blank array: what an empty socket reads too. The command stops
// with a text that names both, and no question to go on.
TEST(JedecflashBoard, AnAT49F040WhereAnAm29F040BIsChosenAnswersNoIdentifierAndIsLeftAlone) {
    expectChangesStopUnderTheAm29F040BRow("AT49F040", QV_NOT_INSERTED,
                                          "No chip answers in the socket: the ID reads 00FF00FF (the socket is "
                                          "empty, or it holds another part than Am29F040B)",
                                          false);
}

// Both parts take the AMD command addresses, so going on with an Am29F040B
// under the MX29F040 row erases it.
TEST(JedecflashBoard, GoingOnWithAnotherChipRunsTheCommand) {
    ModuleRig rig(setup("Am29F040B"));
    ASSERT_TRUE(rig.selectChip("Am29F040B"));
    std::vector<std::uint8_t> bytes(524288, 0xFF);
    bytes[7] = 0x00;
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    ASSERT_TRUE(rig.selectChip("MX29F040"));
    rig.answer(QV_IDYES);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), 0);
    EXPECT_EQ(rig.messages(),
              std::vector<std::string>{"Wrong chip: the ID reads 00A40001, MX29F040 has 00A400C2\r\nGo on anyway?"});
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
}

} // namespace
} // namespace quorvel::testing
