// mcuprog on the virtual board, through the staged driver and the real host.
#include "counting_port.h"
#include "module_rig.h"
#include "rig_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quorvel/platform/port_access.h"
#include "quorvel/sim/board.h"

namespace quorvel::testing {
namespace {

RigSetup mcuSetup(const std::string& part, const std::string& boardLines = "") {
    return moduleSetup("mcuprog", part, boardLines);
}

OptionDescriptor* option(ModuleRig& rig, const char* name) {
    for (OptionDescriptor* entry = rig.cb().options; entry && entry->kind; ++entry)
        if (strcasecmp(entry->name, name) == 0) return entry;
    return nullptr;
}

std::vector<std::uint8_t> randomImage(std::uint32_t size, std::uint32_t used, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(size, 0xFF);
    for (std::uint32_t a = 0; a < used; ++a) bytes[a] = std::uint8_t(rng());
    return bytes;
}

// With no 8051 in the socket the signature bytes read the board's pull-ups.
TEST(McuprogBoard, EmptySocketWithInsertionTestFailsEveryChipCommandWithOneMessage) {
    ModuleRig rig(mcuSetup(""));
    ASSERT_TRUE(rig.selectChip("AT89C55")); // no id=: the module's own test tells it
    ASSERT_TRUE(commandEnabled(rig.host(), QV_CMD_ERASE));
    rig.cb().testins = 1;
    expectOnlyNotConnected(rig, {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE},
                           "Chip not connected!");
    // The board row names no lock, so the host does not offer Lock; the
    // module's own Lock tells the empty socket alone, before its level.
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), quorvel::host::kCommandRefused);
    rig.boxes().clear();
    EXPECT_EQ(rig.run(QV_CMD_LOCK), QV_NOT_INSERTED);
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_NE(rig.messages()[0].find("Chip not connected!"), std::string::npos);
    EXPECT_TRUE(boardAtRest(rig));
    rig.cb().testins = 0;
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0) << "without the test the pulled-up lines read blank";
}

TEST(McuprogBoard, AChipInTheSocketPassesTheInsertionTest) {
    ModuleRig rig(mcuSetup("AT89C55"));
    ASSERT_TRUE(rig.selectChip("AT89C55"));
    rig.cb().testins = 1;
    rig.cb().checkwr = 1;
    ASSERT_NO_FATAL_FAILURE(expectWriteReadCompare(rig, randomImage(32768, 20480, 5)));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), 0);
    // The board row names no lock, so the host offers none; the module's Lock at its default level:
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), quorvel::host::kCommandRefused);
    EXPECT_EQ(rig.run(QV_CMD_LOCK), 0);
    EXPECT_EQ(rig.messages(),
              (std::vector<std::string>{
                  "Lock level 2 programs LB1 and LB2: programming and verify will be disabled until a chip erase",
                  "lock level 2: programming and verify are disabled"}));
}


TEST(McuprogBoard, At89c51SignatureIsShownAsTheHostFormatsIt) {
    ModuleRig rig(mcuSetup("AT89C51"));
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    rig.runDeviceCommand(QV_CMD_READ_ID);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{"ID: 00FF1E51"});
    EXPECT_EQ(rig.cb().value, 0x00FF1E51u);
    EXPECT_TRUE(boardAtRest(rig));
}

TEST(McuprogBoard, SecondBoardVariantProgramsToo) {
    RigSetup s = mcuSetup("AT89C51");
    s.driver = "portlatchb.so";
    ModuleRig rig(s);
    ASSERT_TRUE(rig.started());
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    rig.cb().checkwr = 1;
    const auto bytes = randomImage(4096, 4096, 51);
    rig.image().setData(bytes);
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), 0);
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 0u);
    rig.runDeviceCommand(QV_CMD_READ_ID);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{"ID: 00FF1E51"});
}

TEST(McuprogBoard, AnImageBeyondTheAt89c55ArrayFailsAt5000) {
    ModuleRig rig(mcuSetup("AT89C55"));
    ASSERT_TRUE(rig.selectChip("AT89C55"));
    rig.cb().checkwr = 1;
    std::vector<std::uint8_t> bytes(32768, 0xFF);
    bytes[0x5000] = 0x00;
    rig.image().setData(bytes);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x5000u);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{writeFailedReport(rig, 0x5000, 0xFF)});
}

// The write options against chips that misbehave in known ways.
struct FlagCase {
    const char* what;
    bool forcewr, checkwr;
    const char* boardLines;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> preset; // written first, without faults in play
    int result;
    std::uint32_t adr;
    std::uint32_t value;
    std::uint32_t compareErrors; // after a write that passed; a failed one leaves the rest unwritten
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.what; }

class McuprogFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(McuprogFlags, WriteOutcome) {
    const FlagCase& c = GetParam();
    ModuleRig rig(mcuSetup("AT89C51", c.boardLines));
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    if (!c.preset.empty()) {
        std::vector<std::uint8_t> preset(4096, 0xFF);
        for (auto [address, byte] : c.preset) preset[address] = byte;
        rig.image().setData(preset);
        rig.cb().forcewr = 1;
        rig.cb().checkwr = 0;
        ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    }
    std::vector<std::uint8_t> bytes(4096);
    for (std::uint32_t a = 0; a < 4096; ++a) bytes[a] = std::uint8_t(a * 13 + 1);
    rig.image().setData(bytes);
    rig.cb().forcewr = c.forcewr;
    rig.cb().checkwr = c.checkwr;
    EXPECT_EQ(rig.run(QV_CMD_WRITE), c.result) << c.what;
    if (c.result) {
        EXPECT_EQ(rig.cb().adr, c.adr) << c.what;
        EXPECT_EQ(rig.cb().value, c.value) << c.what;
    }
    EXPECT_TRUE(boardAtRest(rig));
    std::uint32_t expectedErrors = c.compareErrors;
    if (c.result) {
        expectedErrors = 0;
        for (std::uint32_t a = c.adr; a < 4096; ++a) expectedErrors += bytes[a] != 0xFF;
    }
    EXPECT_EQ(rig.run(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, expectedErrors) << c.what;
}

// Image byte a is a * 13 + 1: 0x01 at 0x100 and 0x300, 0x5C at 7 (0xDC with bit 7 stuck).
INSTANTIATE_TEST_SUITE_P(Cases, McuprogFlags, ::testing::Values(
    FlagCase{"plain write, no checks", false, false, "", {}, 0, 0, 0, 0},
    FlagCase{"a chip byte with a 0 where the image has a 1 fails before any pulse", false, false, "",
             {{0x100, 0x00}}, QV_PROGRAM_FAILED, 0x100, 0x00, 0},
    FlagCase{"the same with checkwr", false, true, "", {{0x100, 0x04}}, QV_PROGRAM_FAILED, 0x100, 0x04, 0},
    FlagCase{"a weak byte without checkwr gets one pulse and stays wrong", false, false, "weak=300:3", {}, 0, 0, 0, 1},
    FlagCase{"a weak byte with checkwr takes its three pulses", false, true, "weak=300:3", {}, 0, 0, 0, 0},
    FlagCase{"forcewr + checkwr: more pulses needed than DNnum allows", true, true, "weak=300:6", {},
             QV_PROGRAM_FAILED, 0x300, 0xFF, 0},
    FlagCase{"forcewr + checkwr: a stuck bit", true, true, "stuck=7:80", {}, QV_PROGRAM_FAILED, 0x7, 0xDC, 0},
    FlagCase{"forcewr without checkwr never fails", true, false, "stuck=7:80", {}, 0, 0, 0, 1}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return "case" + std::to_string(info.index); });

TEST(McuprogBoard, EraseThatLeavesBytesReports0x10D) {
    ModuleRig rig(mcuSetup("AT89C51", "noerase=1"));
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    std::vector<std::uint8_t> bytes(4096, 0xFF);
    bytes[0x321] = 0x00;
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x321u);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{hostReport("Erase error: 10D\r\nNot erased at 000321", QV_ERASE_FAILED)});
}

TEST(McuprogBoard, EraseWithAShortPulseDoesNotErase) {
    ModuleRig rig(mcuSetup("AT89C51"));
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    std::vector<std::uint8_t> bytes(4096, 0x00);
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    option(rig, "ETime")->value = 5000;
    EXPECT_EQ(rig.run(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rig.cb().adr, 0u);
    option(rig, "ETime")->value = 10000;
    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
}

TEST(McuprogBoard, LockLevelsOneAndThree) {
    ModuleRig rig(mcuSetup("AT89C51"));
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    rig.cb().checkwr = 1;
    std::vector<std::uint8_t> bytes(4096, 0xFF);
    bytes[0x10] = 0x12;
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);

    option(rig, "LockBits")->value = 1;
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), 0);
    EXPECT_TRUE(boardAtRest(rig));
    ASSERT_EQ(rig.run(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 0u) << "lock bit 1 alone still verifies";
    bytes[0x11] = 0x34;
    rig.image().setData(bytes);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), QV_PROGRAM_FAILED) << "but takes no more programming";
    EXPECT_EQ(rig.cb().adr, 0x11u);

    option(rig, "LockBits")->value = 3;
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_LOCK), 0);
    rig.image().resetImage(4096, 0x00);
    ASSERT_EQ(rig.run(QV_CMD_READ), 0);
    EXPECT_EQ(rig.image().getByte(0x10), 0xFF) << "verify disabled";
    rig.runDeviceCommand(QV_CMD_READ_ID);
    EXPECT_EQ(rig.messages().back(), "ID: 00FF1E51");

    EXPECT_EQ(rig.run(QV_CMD_ERASE), 0);
    rig.image().setData(bytes);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), 0) << "erase clears the lock bits";
    EXPECT_EQ(rig.messages(),
              (std::vector<std::string>{
                  "Lock level 1 programs LB1: programming will be disabled until a chip erase",
                  "lock level 1: programming is disabled",
                  "Lock level 3 programs LB1, LB2 and LB3: programming, verify and external execution will be "
                  "disabled until a chip erase",
                  "lock level 3: programming, verify and external execution are disabled", "ID: 00FF1E51"}));
}

TEST(McuprogBoard, TheChipPersistsInTheStoreBetweenRuns) {
    std::vector<std::uint8_t> bytes = randomImage(8192, 8192, 7);
    std::string store;
    {
        ModuleRig rig(mcuSetup("AT89C52"));
        ASSERT_TRUE(rig.selectChip("AT89C52"));
        rig.image().setData(bytes);
        ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
        store = rig.board().storeFolder();
        ASSERT_TRUE(rig.board().saveChip());
        // Put the chip in a second board run with the same store folder.
        rig.board().removeChip();
        ASSERT_TRUE(rig.board().insertPart("AT89C52"));
        rig.image().resetImage(8192, 0);
        ASSERT_EQ(rig.run(QV_CMD_READ), 0);
        EXPECT_TRUE(rig.image().bytes() == bytes);
    }
}

// A chip list of our own beside the real module: a chip without an algorithm
// group and one of 64 KB that the module has no row for.
class McuprogOwnList : public ::testing::Test {
protected:
    McuprogOwnList() {
        modules.link("mcuprog.so", ModuleRig::stageDir() + "/modules/mcuprog.so");
        modules.write("MCUPROG.cfg", "algdef=Flash\nETime=5000\n"
                                     "chip=AT89C51\nsize=4K\nalguse=1\n"
                                     "chip=NoGroup\nsize=4K\n"
                                     "chip=Big\nsize=64K\nalguse=1\n");
    }
    RigSetup setup() {
        RigSetup s = mcuSetup("AT89C51");
        s.moduleDir = modules.path();
        return s;
    }
    TempFolder modules;
};

TEST_F(McuprogOwnList, EraseAndDETimeOnlyForTheFirstGroup) {
    ModuleRig rig(setup());
    ASSERT_TRUE(rig.started());
    ASSERT_TRUE(rig.selectChip("AT89C51"));
    EXPECT_TRUE(commandEnabled(rig.host(), QV_CMD_ERASE));
    EXPECT_EQ(option(rig, "ETime")->kind, 'D');
    EXPECT_EQ(option(rig, "ETime")->value, 5000);

    ASSERT_TRUE(rig.selectChip("NoGroup"));
    EXPECT_EQ(rig.cb().wralg, 0xFF);
    EXPECT_FALSE(commandEnabled(rig.host(), QV_CMD_ERASE));
    EXPECT_EQ(option(rig, "ETime")->kind, 'd');
    EXPECT_EQ(option(rig, "ETime")->value, 10000) << "the module's default";
    EXPECT_TRUE(commandEnabled(rig.host(), QV_CMD_WRITE));

    ASSERT_TRUE(rig.selectChip("AT89C51"));
    EXPECT_TRUE(commandEnabled(rig.host(), QV_CMD_ERASE));
    EXPECT_EQ(option(rig, "ETime")->kind, 'D');
}

TEST_F(McuprogOwnList, NoRowMeans0x102AndNoBoardAccess) {
    auto port = std::make_shared<CountingPort>();
    platform::installPortBackend(port);
    RigSetup s = setup();
    s.module.clear();
    {
        ModuleRig rig(s);
        ASSERT_TRUE(rig.bindModule("mcuprog"));
        ASSERT_TRUE(rig.selectChip("Big"));
        ASSERT_EQ(rig.cb().size, 65536u);
        const std::uint64_t before = port->accesses;
        ASSERT_GT(before, 0u) << "the counting port is the one in use";
        for (int code : {2, 3, 4, 5, 7, 10}) EXPECT_EQ(rig.run(code), QV_NO_CHIP) << code;
        rig.cb().value = 0x1234;
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_READ_ID), QV_NO_CHIP);
        EXPECT_EQ(rig.messages(), std::vector<std::string>{"ID: 00000000"});
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_READ), QV_NO_CHIP);
        EXPECT_EQ(rig.messages().back(), hostReport("Read error: 102", QV_NO_CHIP));
        EXPECT_EQ(port->accesses, before);
    }
    platform::releasePortBackend();
}

} // namespace
} // namespace quorvel::testing
