// uveprom on the virtual board, through the staged driver and the real host.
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

std::vector<uint8_t> randomImage(uint32_t size, uint32_t firstNonBlank, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = uint8_t(rng());
    for (uint32_t a = 0; a < firstNonBlank; ++a) bytes[a] = 0xFF;
    if (bytes[firstNonBlank] == 0xFF) bytes[firstNonBlank] = 0x5A;
    return bytes;
}

quorvel::testing::RigSetup setup(const char* part, const char* boardLines = "") {
    return quorvel::testing::moduleSetup("uveprom", part, boardLines);
}

TEST(UvepromBoard, BlankChipPassesBlankCheckAndReadIdGivesTheIdentifier) {
    ModuleRig rig(setup("27C256"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rig.cb().value, 0x008C001Eu);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{"ID: 008C001E"});
    EXPECT_TRUE(boardAtRest(rig));
}

TEST(UvepromBoard, The2732CannotBeWrittenOnThisRow) {
    // The 4 KB row pulses /CE high with Vpp on /OE, as for a 2716; a 2732
    // programs only on a low /CE pulse of 50 ms, and sees just 10 us ones.
    ModuleRig rig(setup("2732"));
    ASSERT_TRUE(rig.selectChip("2732-25V")); // even at its own 25 V
    rig.cb().checkwr = 1;
    rig.image().setData(randomImage(4096, 0, 1));
    rig.image().setByte(0, 0x12);
    EXPECT_EQ(rig.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0u);
    EXPECT_EQ(rig.cb().value, 0xFFu); // nothing programmed
    EXPECT_TRUE(boardAtRest(rig));
    // Reading works: the chip is intact and blank.
    EXPECT_EQ(rig.run(QV_CMD_BLANK), 0);
}

TEST(UvepromBoard, AByteThatNeverProgramsGives105WithAddressAndValue) {
    ModuleRig rig(setup("27C256", "weak=1234:30\nstuck=40:0F\n"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.cb().checkwr = 1;
    rig.image().setByte(0x40, 0x00);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x40u);
    EXPECT_EQ(rig.cb().value, 0x0Fu);
    const std::string stuck = writeFailedReport(rig, 0x40, 0x0F);
    rig.image().setByte(0x40, 0x0F);
    rig.image().setByte(0x1234, 0x00);
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, 0x1234u);
    EXPECT_EQ(rig.cb().value, 0xFFu); // 25 pulses, the byte needs 30
    EXPECT_EQ(rig.messages(), (std::vector<std::string>{stuck, writeFailedReport(rig, 0x1234, 0xFF)}));
    EXPECT_EQ(stuck.rfind("Error Write 105\r\nAddress:00000040 byte: F\r\n", 0), 0u) << stuck;
    EXPECT_TRUE(boardAtRest(rig));
}

// Write flags against a byte that takes after 3 pulses and one already at 0x0F.
struct FlagCase {
    const char* name;
    uint8_t forcewr, checkwr;
    int result;          // of the write
    uint32_t errorsAfter; // compare afterwards
};
class UvepromFlagsOnBoard : public ::testing::TestWithParam<FlagCase> {};

TEST_P(UvepromFlagsOnBoard, WeakAndAlreadyProgrammedBytes) {
    const FlagCase& c = GetParam();
    ModuleRig rig(setup("27C64", "weak=100:3\n"));
    ASSERT_TRUE(rig.selectChip("27C64"));
    // First put 0x0F at 0x200 with a plain write.
    rig.cb().checkwr = 1;
    rig.image().setByte(0x200, 0x0F);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    // Now the image wants 0x00 at 0x100 (weak) and 0xF0 at 0x200 (a 0 must become 1).
    rig.cb().forcewr = c.forcewr;
    rig.cb().checkwr = c.checkwr;
    rig.image().setByte(0x100, 0x00);
    rig.image().setByte(0x200, 0xF0);
    const int result = rig.run(QV_CMD_WRITE);
    EXPECT_EQ(result, c.result);
    if (result == QV_PROGRAM_FAILED) {
        EXPECT_EQ(rig.cb().adr, 0x200u);
        EXPECT_EQ(rig.cb().value, c.forcewr ? 0x00u : 0x0Fu); // forced: 25 pulses of 0xF0 ANDed in
    }
    ASSERT_EQ(rig.run(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, c.errorsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UvepromFlagsOnBoard,
    ::testing::Values(
        // Pre-check: the weak byte gets its 3 pulses; 0x0F -> 0xF0 fails at once.
        FlagCase{"checkNoForce", 0, 1, QV_PROGRAM_FAILED, 1},
        // Forced and checked: no pre-check, 25 pulses at 0x200, then 0x105.
        FlagCase{"checkAndForce", 1, 1, QV_PROGRAM_FAILED, 1},
        // No check: one pulse a byte, never fails; the weak byte and 0x200 differ.
        FlagCase{"noCheck", 0, 0, 0, 2},
        FlagCase{"forceNoCheck", 1, 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UvepromBoard, RewritingTheSameImageWithPreCheckGivesNoPulses) {
    ModuleRig rig(setup("27C256"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.cb().forcewr = 0;
    rig.cb().checkwr = 1;
    rig.image().setData(randomImage(32768, 0, 9));
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    const uint64_t before = rig.clock().now();
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    // Only the 10 ms settling wait: 32768 pulses would take over 3 s.
    EXPECT_LT(rig.clock().now() - before, 20'000'000u);
}

TEST(UvepromBoard, EmptySocketWithInsertionTestShowsOneMessageOnly) {
    ModuleRig rig(setup(""));
    ASSERT_TRUE(rig.selectChip("2764")); // a row without id=: the module's own test tells it
    rig.cb().testins = 1;
    quorvel::testing::expectOnlyNotConnected(rig, {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE});
}

TEST(UvepromBoard, EmptySocketIsNoChipToTheIdentifierCheckOfARowWithAnId) {
    ModuleRig rig(setup(""));
    ASSERT_TRUE(rig.selectChip("27C256"));
    for (int testins : {0, 1}) {
        rig.cb().testins = std::uint8_t(testins);
        rig.boxes().clear();
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_NOT_INSERTED) << testins;
        EXPECT_EQ(rig.messages(), std::vector<std::string>{"No chip answers in the socket: the ID reads 00FF00FF (the "
                                                            "socket is empty, or it holds another part than 27C256)"});
        EXPECT_TRUE(boardAtRest(rig));
    }
}

TEST(UvepromBoard, UnknownSizeTouchesNothing) {
    ModuleRig rig(setup("27C256"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.cb().size = 3072;
    rig.cb().cmd = QV_CMD_SELECT;
    ASSERT_EQ(rig.run(QV_CMD_SELECT), QV_NO_CHIP);
    const auto latches = [&] {
        std::vector<uint8_t> l;
        for (unsigned c = 0; c < 16; ++c) l.push_back(rig.board().latch(c));
        l.push_back(rig.board().controlRegister());
        return l;
    }();
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_READ_ID}) {
        EXPECT_EQ(rig.run(code), code == QV_CMD_READ_ID ? QV_OK : QV_NO_CHIP) << code;
        std::vector<uint8_t> now;
        for (unsigned c = 0; c < 16; ++c) now.push_back(rig.board().latch(c));
        now.push_back(rig.board().controlRegister());
        EXPECT_EQ(now, latches) << code;
    }
    EXPECT_TRUE(rig.progress().events().empty());
}

std::string commandName(int code) {
    switch (code) {
    case QV_CMD_READ: return "read";
    case QV_CMD_COMPARE: return "compare";
    case QV_CMD_BLANK: return "blank";
    default: return "write";
    }
}

// A cancel at the third progress step of each loop.
class UvepromCancel : public ::testing::TestWithParam<int> {};

TEST_P(UvepromCancel, KeepsWhatWasDoneAndPowersDown) {
    const int code = GetParam();
    ModuleRig rig(setup("27C256"));
    ASSERT_TRUE(rig.selectChip("27C256"));
    rig.cb().checkwr = 1;
    const auto bytes = randomImage(32768, 0, 3);
    rig.image().setData(bytes);
    if (code == QV_CMD_READ || code == QV_CMD_COMPARE) {
        ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    }
    if (code == QV_CMD_READ) rig.image().resetImage(32768, 0xFF);
    if (code == QV_CMD_COMPARE) rig.image().setData(std::vector<uint8_t>(32768, 0x00));
    rig.progress().clear();
    rig.progress().cancelAtStep(3); // the step at 1024: addresses 0-1024 are done
    EXPECT_EQ(rig.run(code), 0);
    EXPECT_TRUE(boardAtRest(rig));
    const auto& ev = rig.progress().events();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[ev.size() - 2], (RecordingProgress::Event{RecordingProgress::Kind::Step, 1024}));
    EXPECT_EQ(ev.back().kind, RecordingProgress::Kind::Close);
    if (code == QV_CMD_READ) {
        EXPECT_EQ(rig.image().bytes()[1024], bytes[1024]);
        EXPECT_EQ(std::vector<uint8_t>(rig.image().bytes().begin(), rig.image().bytes().begin() + 1025),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1025));
        EXPECT_EQ(rig.image().bytes()[1025], 0xFF); // not read
    }
    if (code == QV_CMD_COMPARE) {
        EXPECT_EQ(rig.image().markCount(), 1025u - uint32_t(std::count(bytes.begin(), bytes.begin() + 1025, 0)));
    }
    if (code == QV_CMD_WRITE) {
        rig.image().resetImage(32768, 0x00);
        rig.progress().cancelAtStep(0);
        ASSERT_EQ(rig.run(QV_CMD_READ), 0);
        EXPECT_EQ(std::vector<uint8_t>(rig.image().bytes().begin(), rig.image().bytes().begin() + 1025),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1025));
        EXPECT_EQ(std::count(rig.image().bytes().begin() + 1025, rig.image().bytes().end(), 0xFF), 32768 - 1025);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLoop, UvepromCancel,
                         ::testing::Values(QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE),
                         [](const auto& info) { return commandName(info.param); });

TEST(UvepromBoard, ContentsPersistWhenTheChipIsTakenOutAndPutBack) {
    ModuleRig rig(setup("27C512"));
    ASSERT_TRUE(rig.selectChip("27C512"));
    const auto bytes = randomImage(65536, 0, 77);
    rig.image().setData(bytes);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    ASSERT_TRUE(rig.board().removeChip());
    ASSERT_TRUE(rig.board().insertPart("27C512"));
    rig.image().resetImage(65536, 0xFF);
    ASSERT_EQ(rig.run(QV_CMD_READ), 0);
    EXPECT_TRUE(rig.image().bytes() == bytes);
}

} // namespace

namespace {

using quorvel::testing::setOption;

// The other algorithm groups of the chip list: long pulses with a final
// overprogram pulse, and the margin sequence around the write.
struct AlgCase {
    const char* name;
    const char* part;
    int32_t tpw, nmul, margin;
};
class UvepromAlgorithms : public ::testing::TestWithParam<AlgCase> {};

TEST_P(UvepromAlgorithms, WriteVerifiesOnTheBoard) {
    const AlgCase& c = GetParam();
    ModuleRig rig(setup(c.part));
    ASSERT_TRUE(rig.selectChip(c.part));
    setOption(rig, "Tpw", c.tpw);
    setOption(rig, "Nmul", c.nmul);
    setOption(rig, "Margin", c.margin);
    const uint32_t size = rig.cb().size;
    const auto bytes = randomImage(size, 0, 5);
    rig.image().setData(bytes);
    const uint64_t before = rig.clock().now();
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), 0);
    // Every byte but the 0xFF ones got its pulse after a 10 us set-up and, with
    // dNmul, a final pulse dNmul times as long and 10 us after it.
    const auto programmed = uint64_t(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0xFF; }));
    const uint64_t perByteUs = uint64_t(c.tpw) * uint64_t(1 + c.nmul) + 10 + (c.nmul ? 10 : 0);
    EXPECT_GE(rig.clock().now() - before, programmed * perByteUs * 1000u);
    ASSERT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rig.cb().value, 0u);
    EXPECT_TRUE(boardAtRest(rig));
}

INSTANTIATE_TEST_SUITE_P(Groups, UvepromAlgorithms,
                         ::testing::Values(AlgCase{"finalPulse27C256", "27C256", 1000, 3, 0},
                                           AlgCase{"finalPulse27C010", "27C010", 1000, 3, 0},
                                           AlgCase{"margin27C256", "27C256", 100, 0, 1},
                                           AlgCase{"margin27C040", "27C040", 100, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
