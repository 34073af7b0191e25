// The exact port words, waits and service calls of mcuprog's routines,
// recorded from the real staged module.
#include <gtest/gtest.h>

#include "recording_host.h"

namespace quorvel::testing {
namespace {

using Log = std::vector<std::string>;

const Log kPowerUpRead = {"8582", "8780", "0F00", "0B00", "voltage 50,0,140", "0F80", "0BB4", "wait 50000"};
const Log kPowerUpProgram = {"8582", "8780", "0F00", "0B00", "voltage 50,120,140", "0F81", "0BB4", "wait 50000"};

Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Log readCycle(std::uint32_t address) {
    char low[8], high[8];
    std::snprintf(low, sizeof low, "09%02X", address & 0xFF);
    std::snprintf(high, sizeof high, "01%02X", (address >> 8) & 0xFF);
    return {low, high, "wait 10", "0E00"};
}

Log readBack(std::uint32_t address) { return concat({{"8582", "0BB4", "wait 20"}, readCycle(address)}); }

Log pulse(std::uint32_t address, std::uint8_t data, unsigned tpw = 2000) {
    char d[8], a[8], h[8], inv[8];
    std::snprintf(d, sizeof d, "0D%02X", data);
    std::snprintf(a, sizeof a, "09%02X", address & 0xFF);
    std::snprintf(h, sizeof h, "01%02X", (address >> 8) & 0xFF);
    std::snprintf(inv, sizeof inv, "0D%02X", data ^ 0xFF);
    return {"0BB6", "8580", d, a, h, "0BF6", "wait 10", "0BE6", "wait 50", "0BF6",
            "wait " + std::to_string(tpw + 10), "0BB6", inv};
}

Log lockPulse(int k) {
    char w[4][8];
    std::snprintf(w[0], 8, "0B%02X", k | 0x90);
    std::snprintf(w[1], 8, "0B%02X", k | 0xD0);
    std::snprintf(w[2], 8, "0B%02X", k | 0xC0);
    std::snprintf(w[3], 8, "0B%02X", k);
    return {w[0], w[1], w[2], "wait 50", w[1], "wait 2000", w[3]};
}

class McuprogWords : public ::testing::Test {
protected:
    RecordingHost host{"mcuprog.so"};
};

TEST_F(McuprogWords, DescribeSetsTheCommandsAndOptions) {
    host.loadAndSelect(4096);
    const ControlBlock& cb = host.cb();
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k) {
        bool expected = k == 1 || (k >= 2 && k <= 5) || k == 7 || k == 8 || k == 10;
        EXPECT_EQ(cb.supported[k] != 0, expected) << "supported[" << k << "]";
    }
    EXPECT_EQ(cb.emptyval, 0xFFu);
    EXPECT_EQ(cb.reserved, 6);
    EXPECT_EQ(cb.vppmax, 220);
    EXPECT_EQ(cb.pins, 40);
    ASSERT_NE(cb.credit, nullptr);
    struct Expected { const char* name; int value; int max; };
    const Expected table[] = {{"BLockBits", 2, 3}, {"DVccp", 50, 65}, {"DVccv", 50, 65}, {"DTpw", 2000, 0},
                              {"DNnum", 5, 0},     {"DETime", 10000, 0}, {"dNLockBits", 3, 3}};
    const OptionDescriptor* entry = cb.options;
    for (const Expected& e : table) {
        ASSERT_TRUE(entry && entry->kind);
        EXPECT_EQ(std::string(1, entry->kind) + entry->name, e.name);
        EXPECT_EQ(entry->value, e.value) << e.name;
        EXPECT_EQ(entry->def, e.value) << e.name;
        EXPECT_EQ(entry->max, e.max) << e.name; // BLockBits: the highest level, rewritten by the selection
        ++entry;
    }
    EXPECT_EQ(entry->kind, 0);
}

TEST_F(McuprogWords, SelectionRewritesEraseDETimeAndTheLockBitLimit) {
    host.loadAndSelect(8192, 0);
    EXPECT_EQ(host.cb().supported[QV_CMD_ERASE], 1);
    EXPECT_EQ(host.option("DETime")->kind, 'D');

    host.option("dNLockBits")->value = 3; // as the host leaves it for the previous chip
    host.cb().wralg = 0xFF;
    EXPECT_EQ(host.call(QV_CMD_SELECT), 0);
    EXPECT_EQ(host.cb().supported[QV_CMD_ERASE], 0);
    EXPECT_EQ(host.option("DETime")->kind, 'd');
    EXPECT_EQ(host.option("BLockBits")->max, 3);

    host.option("dNLockBits")->value = 1;
    host.cb().wralg = 0;
    EXPECT_EQ(host.call(QV_CMD_SELECT), 0);
    EXPECT_EQ(host.cb().supported[QV_CMD_ERASE], 1);
    EXPECT_EQ(host.option("DETime")->kind, 'D');
    EXPECT_EQ(host.option("BLockBits")->max, 1);
    EXPECT_TRUE(host.log.empty()) << "selection touches no board";
}

TEST_F(McuprogWords, EveryRowSizeSelectsAndOthersDoNot) {
    for (std::uint32_t size : {2048u, 4096u, 8192u, 16384u, 32768u}) {
        host.loadAndSelect(size);
        host.cb().size = size;
        EXPECT_EQ(host.call(QV_CMD_SELECT), 0) << size;
    }
    for (std::uint32_t size : {0u, 1024u, 3072u, 20480u, 65536u}) {
        host.cb().size = size;
        EXPECT_EQ(host.call(QV_CMD_SELECT), QV_NO_CHIP) << size;
    }
}

TEST_F(McuprogWords, NoSelectedChipGives0x102WithoutBoardAccess) {
    host.loadAndSelect(65536);
    host.cb().value = 0x12345678;
    for (int cmd : {2, 3, 4, 5, 7, 8, 10}) {
        EXPECT_EQ(host.call(cmd), QV_NO_CHIP) << cmd;
    }
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.cb().value, 0u) << "read ID leaves no stale identification";
    for (int cmd : {6, 9, 11, 12, 15}) EXPECT_EQ(host.call(cmd), QV_NOT_IMPLEMENTED) << cmd;
    EXPECT_TRUE(host.log.empty());
}

TEST_F(McuprogWords, ReadIdReadsTheThreeSignatureBytes) {
    host.loadAndSelect(4096);
    host.readByte = [](std::uint32_t a) { return a == 0x30 ? 0x1E : a == 0x31 ? 0x51 : a == 0x32 ? 0xFF : 0x00; };
    EXPECT_EQ(host.call(QV_CMD_READ_ID), 0);
    EXPECT_EQ(host.log, concat({kPowerUpRead, {"0B90", "wait 20"}, readCycle(0x30), readCycle(0x31),
                                readCycle(0x32), {"0000"}}));
    EXPECT_EQ(host.cb().value, 0x00FF1E51u);
}

TEST_F(McuprogWords, LockLevelPulsesLockBitsOneUpToTheLevelAndTellsIt) {
    struct Case { int level; Log pulses; const char* before; const char* after; };
    const Case cases[] = {
        {1, lockPulse(0x27), "message 40 Lock level 1 programs LB1: programming will be disabled until a chip erase",
         "message 40 lock level 1: programming is disabled"},
        {2, concat({lockPulse(0x27), lockPulse(0x03)}),
         "message 40 Lock level 2 programs LB1 and LB2: programming and verify will be disabled until a chip erase",
         "message 40 lock level 2: programming and verify are disabled"},
        {3, concat({lockPulse(0x27), lockPulse(0x03), lockPulse(0x05)}),
         "message 40 Lock level 3 programs LB1, LB2 and LB3: programming, verify and external execution will be "
         "disabled until a chip erase",
         "message 40 lock level 3: programming, verify and external execution are disabled"},
    };
    host.loadAndSelect(4096);
    host.option("dNLockBits")->value = 3;
    for (const Case& c : cases) {
        host.log.clear();
        host.option("BLockBits")->value = c.level;
        EXPECT_EQ(host.call(QV_CMD_LOCK), 0);
        EXPECT_EQ(host.log, concat({{c.before}, kPowerUpProgram, {"8582"}, c.pulses, {"0000", c.after}}))
            << "level " << c.level;
    }
}

TEST_F(McuprogWords, LockRefusesALevelTheChipDoesNotHaveWithoutTouchingTheBoard) {
    struct Case { int bits; int level; const char* message; };
    const Case cases[] = {
        {3, 0, "message 10 Lock: LockBits=0 is no lock level of this chip (1 to 3); nothing was locked"},
        {3, 4, "message 10 Lock: LockBits=4 is no lock level of this chip (1 to 3); nothing was locked"},
        {2, 3, "message 10 Lock: LockBits=3 is no lock level of this chip (1 to 2); nothing was locked"},
        {0, 1, "message 10 Lock: this chip has no lock bits; nothing was locked"},
    };
    host.loadAndSelect(4096);
    for (const Case& c : cases) {
        host.log.clear();
        host.option("dNLockBits")->value = c.bits;
        host.option("BLockBits")->value = c.level;
        EXPECT_EQ(host.call(QV_CMD_LOCK), QV_NOT_IMPLEMENTED);
        EXPECT_EQ(host.log, Log{c.message}) << c.bits << " bits, level " << c.level;
    }
}

TEST_F(McuprogWords, ErasePulseThenTheWholeBlankCheck) {
    host.loadAndSelect(2048);
    host.option("DETime")->value = 12345;
    EXPECT_EQ(host.call(QV_CMD_ERASE), 0);
    const Log erase = concat({kPowerUpProgram, {"8582", "0B91", "wait 50", "0BD1", "wait 20", "0BC1", "wait 12345",
                                                "0BD1", "wait 10", "0B81", "wait 10", "0000"}});
    ASSERT_GE(host.log.size(), erase.size());
    EXPECT_EQ(Log(host.log.begin(), host.log.begin() + long(erase.size())), erase);
    const Log blankStart = concat({kPowerUpRead, {"0BB4", "wait 20"}, readCycle(0), {"progress 0,2"}});
    EXPECT_EQ(findRun(host.log, blankStart), long(erase.size()));
    EXPECT_EQ(Log(host.log.end() - 2, host.log.end()), (Log{"0000", "progress 0,1"}));

    // A byte left unerased: the blank check's failure becomes the erase failure.
    host.log.clear();
    host.readByte = [](std::uint32_t a) { return a == 0x123 ? 0x7F : 0xFF; };
    EXPECT_EQ(host.call(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(host.cb().adr, 0x123u);
    EXPECT_EQ(Log(host.log.end() - 2, host.log.end()), (Log{"progress 0,1", "0000"}));
}

TEST_F(McuprogWords, CancelDuringTheBlankCheckAfterEraseCountsAsPassed) {
    host.loadAndSelect(2048);
    host.readByte = [](std::uint32_t a) { return a >= 100 ? 0x00 : 0xFF; };
    host.progressAnswer = [](std::uint32_t position, int kind) { return kind == 2 && position == 64 ? 1 : 0; };
    EXPECT_EQ(host.call(QV_CMD_ERASE), 0);
    EXPECT_EQ(Log(host.log.end() - 4, host.log.end()), (Log{"0E00", "progress 64,2", "0000", "progress 0,1"}));
}

TEST_F(McuprogWords, BlankCheckReportsTheFirstOtherByteAndClosesProgress) {
    host.loadAndSelect(4096);
    host.readByte = [](std::uint32_t a) { return a >= 0x234 ? 0xFE : 0xFF; };
    EXPECT_EQ(host.call(QV_CMD_BLANK), QV_NOT_BLANK);
    EXPECT_EQ(host.cb().adr, 0x234u);
    EXPECT_EQ(Log(host.log.end() - 3, host.log.end()), (Log{"0E00", "progress 0,1", "0000"}));
    EXPECT_EQ(findRun(host.log, readCycle(0x235)), -1) << "the check stops at the first non-blank byte";
}

TEST_F(McuprogWords, ReadStepsEverySize64AndEndsWithPowerDownThenClose) {
    host.loadAndSelect(8192);
    host.readByte = [](std::uint32_t a) { return int((a * 7) & 0xFF); };
    EXPECT_EQ(host.call(QV_CMD_READ), 0);
    EXPECT_EQ(Log(host.log.begin(), host.log.begin() + 10), concat({kPowerUpRead, {"0BB4", "wait 20"}}));
    std::vector<std::string> steps;
    for (const std::string& entry : host.log)
        if (entry.rfind("progress", 0) == 0) steps.push_back(entry);
    ASSERT_EQ(steps.size(), 65u);
    for (unsigned k = 0; k < 64; ++k) EXPECT_EQ(steps[k], "progress " + std::to_string(k * 128) + ",2");
    EXPECT_EQ(Log(host.log.end() - 2, host.log.end()), (Log{"0000", "progress 0,1"}));
    for (std::uint32_t a = 0; a < 8192; ++a) ASSERT_EQ(host.image[a], (a * 7) & 0xFF) << a;
}

TEST_F(McuprogWords, CompareMarksAndCountsDifferences) {
    host.loadAndSelect(2048);
    host.readByte = [](std::uint32_t a) { return a % 500 == 3 ? 0x00 : 0xFF; };
    EXPECT_EQ(host.call(QV_CMD_COMPARE), 0);
    EXPECT_EQ(host.cb().value, 5u); // 3, 503, 1003, 1503, 2003
    for (std::uint32_t a = 0; a < 2048; ++a) ASSERT_EQ(host.marks[a], a % 500 == 3 ? 1 : 0) << a;
    EXPECT_EQ(Log(host.log.end() - 2, host.log.end()), (Log{"0000", "progress 0,1"}));
}

// The program-byte routine for one byte at 0x0123, under each flag setting.
// shape: the routine's steps in order, R a read-back, P a program pulse.
struct ProgramCase {
    const char* what;
    bool forcewr, checkwr;
    int nnum;
    std::vector<int> chipReads; // successive bytes read back at the address (the last one repeats)
    const char* shape;
    int result;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.what; }

class McuprogProgramByte : public McuprogWords, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(McuprogProgramByte, WordsAndOutcome) {
    const ProgramCase& c = GetParam();
    constexpr std::uint32_t kAddress = 0x0123;
    constexpr std::uint8_t kData = 0x5A;
    host.loadAndSelect(2048);
    host.option("DNnum")->value = c.nnum;
    host.cb().forcewr = c.forcewr;
    host.cb().checkwr = c.checkwr;
    host.image[kAddress] = kData;
    std::size_t reads = 0;
    host.readByte = [&](std::uint32_t a) {
        if (a != kAddress) return 0xFF;
        return c.chipReads[std::min(reads++, c.chipReads.size() - 1)];
    };
    EXPECT_EQ(host.call(QV_CMD_WRITE), c.result) << c.what;

    Log expected;
    std::size_t readSteps = 0;
    for (const char* step = c.shape; *step; ++step) {
        if (*step == 'R') {
            expected = concat({expected, readBack(kAddress)});
            ++readSteps;
        } else if (*step == 'P') {
            expected = concat({expected, pulse(kAddress, kData)});
        }
    }
    long at = findRun(host.log, expected);
    ASSERT_GE(at, 0) << c.what;
    EXPECT_EQ(reads, readSteps) << c.what;
    std::size_t after = std::size_t(at) + expected.size();
    if (c.result == QV_PROGRAM_FAILED) {
        EXPECT_EQ(host.cb().adr, kAddress);
        EXPECT_EQ(host.cb().value, std::uint32_t(c.chipReads.back()));
        // Power-down in the routine and again in the write; no progress close.
        EXPECT_EQ(Log(host.log.begin() + long(after), host.log.end()), (Log{"0000", "0000"})) << c.what;
    } else {
        // The next byte starts right after: its pre-check, or its first pulse.
        ASSERT_LT(after, host.log.size());
        EXPECT_TRUE(host.log[after] == "0BB6" || host.log[after] == "8582") << c.what << ": " << host.log[after];
        EXPECT_EQ(findRun(host.log, pulse(kAddress, kData), after), -1) << "no further pulse: " << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, McuprogProgramByte, ::testing::Values(
    ProgramCase{"pre-check equal: skipped", false, false, 5, {0x5A}, "R", 0},
    ProgramCase{"pre-check equal with checkwr: skipped", false, true, 5, {0x5A}, "R", 0},
    ProgramCase{"pre-check sees a 0 where the image has a 1", false, true, 5, {0x0F}, "R", QV_PROGRAM_FAILED},
    ProgramCase{"pre-check fails even without checkwr", false, false, 5, {0x58}, "R", QV_PROGRAM_FAILED},
    ProgramCase{"no checkwr: one pulse, never read back", false, false, 5, {0xFF}, "RP", 0},
    ProgramCase{"checkwr: pulses until equal", false, true, 5, {0xFF, 0xFE, 0x5A}, "RPRPR", 0},
    ProgramCase{"forcewr, no checkwr: one pulse, no read", true, false, 5, {0x00}, "P", 0},
    ProgramCase{"forcewr + checkwr: equal after the first pulse", true, true, 5, {0x5A}, "PR", 0},
    ProgramCase{"forcewr + checkwr: DNnum pulses without success", true, true, 5, {0xFF}, "PRPRPRPRPR",
                QV_PROGRAM_FAILED},
    ProgramCase{"DNnum 0, both flags: verify only, holds", true, true, 0, {0x5A}, "R", 0},
    ProgramCase{"DNnum 0, both flags: verify only, differs", true, true, 0, {0xFF}, "R", QV_PROGRAM_FAILED},
    ProgramCase{"DNnum 0, pre-check only: differs", false, true, 0, {0xFF}, "R", QV_PROGRAM_FAILED}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(McuprogWords, WriteSequenceAroundTheBytes) {
    host.loadAndSelect(2048);
    host.cb().forcewr = 1;
    host.cb().checkwr = 0;
    host.option("DTpw")->value = 700;
    for (std::uint32_t a = 0; a < 2048; ++a) host.image[a] = std::uint8_t(a);
    EXPECT_EQ(host.call(QV_CMD_WRITE), 0);
    Log expected = kPowerUpProgram;
    for (std::uint32_t a = 0; a < 2048; ++a) {
        // Bytes of 0xFF (every 256th) are read once instead, whatever forcewr says.
        expected = concat({expected, std::uint8_t(a) == 0xFF ? readBack(a) : pulse(a, std::uint8_t(a), 700)});
        if (a % 32 == 0) expected.push_back("progress " + std::to_string(a) + ",2");
    }
    expected = concat({expected, {"progress 0,1", "0000"}});
    EXPECT_EQ(host.log, expected);
}

// Image bytes of 0xFF are never pulsed, whatever forcewr and checkwr say:
// the read-back mode (not again while a run of them goes on), one read
// cycle; a chip byte other than 0xFF there fails with that byte. Byte 0x10
// is 0x5A, 0x11 and 0x12 are erased in the image, the chip holds 0x0F at 0x12.
struct ErasedCase {
    const char* name;
    bool forcewr, checkwr;
};

class McuprogErasedBytes : public McuprogWords, public ::testing::WithParamInterface<ErasedCase> {};

TEST_P(McuprogErasedBytes, AreReadOnceAndNeverPulsed) {
    const ErasedCase& c = GetParam();
    host.loadAndSelect(2048);
    host.cb().forcewr = c.forcewr;
    host.cb().checkwr = c.checkwr;
    host.image[0x10] = 0x5A;
    unsigned readsOfTheProgrammedByte = 0;
    host.readByte = [&](std::uint32_t a) {
        if (a == 0x10) return !c.forcewr && readsOfTheProgrammedByte++ == 0 ? 0xFF : 0x5A; // pre-check, then programmed
        return a == 0x12 ? 0x0F : 0xFF;
    };
    EXPECT_EQ(host.call(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(host.cb().adr, 0x12u);
    EXPECT_EQ(host.cb().value, 0x0Fu);

    Log head = concat({kPowerUpProgram, readBack(0), {"progress 0,2"}});
    for (std::uint32_t a = 1; a < 0x10; ++a) head = concat({head, readCycle(a)});
    ASSERT_GE(host.log.size(), head.size());
    EXPECT_EQ(Log(host.log.begin(), host.log.begin() + long(head.size())), head);
    const Log tail = concat({readBack(0x11), readCycle(0x12), {"0000", "0000"}});
    ASSERT_GE(host.log.size(), tail.size());
    EXPECT_EQ(Log(host.log.end() - long(tail.size()), host.log.end()), tail);
    std::size_t pulses = 0;
    for (const std::string& entry : host.log) pulses += entry == "0BE6";
    EXPECT_EQ(pulses, 1u) << "only byte 0x10 is pulsed";
}

INSTANTIATE_TEST_SUITE_P(Flags, McuprogErasedBytes,
                         ::testing::Values(ErasedCase{"checkOnly", false, true},
                                           ErasedCase{"forceAndCheck", true, true},
                                           ErasedCase{"forceOnly", true, false}, ErasedCase{"neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(McuprogWords, WriteCancelStopsAtTheStep) {
    host.loadAndSelect(2048);
    host.cb().forcewr = 1;
    for (std::uint32_t a = 0; a < 2048; ++a) host.image[a] = 0x00;
    host.progressAnswer = [](std::uint32_t position, int) { return position == 96 ? 1 : 0; };
    EXPECT_EQ(host.call(QV_CMD_WRITE), 0);
    EXPECT_GE(findRun(host.log, pulse(96, 0x00)), 0);
    EXPECT_EQ(findRun(host.log, pulse(97, 0x00)), -1);
    EXPECT_EQ(Log(host.log.end() - 3, host.log.end()), (Log{"progress 96,2", "progress 0,1", "0000"}));
}

} // namespace
} // namespace quorvel::testing
