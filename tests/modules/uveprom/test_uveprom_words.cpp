// uveprom's command words, exactly, with a recording port.
#include "../common/port_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using quorvel::testing::PortRecorder;
using Events = std::vector<std::string>;

const std::string kNotConnected = "\003EEPROM not connected!";

TEST(UvepromDescribe, SupportedFlagsMaximaAndOptionTable) {
    PortRecorder rec("uveprom");
    const ControlBlock& cb = rec.cb;
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k)
        EXPECT_EQ(cb.supported[k], (k == 1 || k == 2 || k == 3 || k == 4 || k == 5 || k == 8) ? 1 : 0) << k;
    EXPECT_EQ(cb.emptyval, 0xFFu);
    EXPECT_EQ(cb.reserved, 6);
    EXPECT_EQ(cb.vccmax, 60);
    EXPECT_EQ(cb.vidmax, 120);
    ASSERT_NE(cb.credit, nullptr);
    EXPECT_NE(std::string(cb.credit).find("uveprom"), std::string::npos);
    struct Opt { const char* full; int32_t value, def, max; };
    const Opt want[] = {{"dWrAlg", 0, 0, 0},  {"DVccp", 0, 50, 70}, {"DVccv", 0, 50, 70}, {"DTpw", 0, 100, 0},
                        {"DNnum", 0, 25, 0},  {"dNmul", 0, 0, 1000}, {"dMargin", 0, 0, 1}};
    ASSERT_NE(cb.options, nullptr);
    for (size_t i = 0; i < std::size(want); ++i) {
        const OptionDescriptor& o = cb.options[i];
        EXPECT_EQ(std::string(1, o.kind) + o.name, want[i].full);
        EXPECT_EQ(o.value, want[i].value) << want[i].full;
        EXPECT_EQ(o.def, want[i].def) << want[i].full;
        EXPECT_EQ(o.max, want[i].max) << want[i].full;
    }
    EXPECT_EQ(cb.options[std::size(want)].kind, 0);
}

TEST(UvepromSelect, RowsBySizePinsAndVppmax) {
    PortRecorder rec("uveprom");
    struct Row { uint32_t size; uint8_t pins; uint16_t vppmax; };
    const Row rows[] = {{2048, 24, 300},   {4096, 24, 300},   {8192, 28, 300},   {16384, 28, 300},
                        {32768, 28, 200},  {65536, 28, 180},  {131072, 32, 140}, {262144, 32, 140},
                        {524288, 32, 140}, {1048576, 32, 140}};
    for (const Row& r : rows) {
        EXPECT_EQ(rec.select(r.size), QV_OK) << r.size;
        EXPECT_EQ(rec.cb.pins, r.pins) << r.size;
        EXPECT_EQ(rec.cb.vppmax, r.vppmax) << r.size;
        EXPECT_TRUE(rec.events.empty());
    }
}

TEST(UvepromNoChip, UnknownSizeMakesEveryChipCommandFailWith102Untouched) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    EXPECT_EQ(rec.select(3072), QV_NO_CHIP); // a failed selection forgets the old chip
    rec.cb.value = 77;
    for (uint16_t code : {2, 3, 4, 5, 8}) {
        EXPECT_EQ(rec.run(code), code == 8 ? QV_OK : QV_NO_CHIP) << code; // Read ID: 0 as ever
        EXPECT_TRUE(rec.events.empty()) << code;
    }
    EXPECT_EQ(rec.cb.value, 0u); // read ID clears value first
    for (uint16_t code : {6, 7, 9, 10, 11, 12}) {
        EXPECT_EQ(rec.run(code), QV_NOT_IMPLEMENTED) << code;
        EXPECT_TRUE(rec.events.empty()) << code;
    }
}

TEST(UvepromWords, StartSequenceWithInsertionTestThenReadCycles) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK); // 27C256 row: rd1 80, rdB 80, pwrF 42
    rec.cb.testins = 1;
    rec.readAnswer = [](uint32_t a, unsigned) { return uint8_t(a); };
    ASSERT_EQ(rec.run(QV_CMD_READ), QV_OK);
    const Events start = {"8582", "8780", "0B80", "volt 50,125,140", "0F40", "wait 10000",
                          "09FF", "0180", "0B8F", "wait 10", "0E00",
                          "0B0F", "wait 10", "0E00", "0B8F",
                          "0900", "0180", "0B80", "0E00", "prog 0,2",
                          "0901", "0180", "0B80", "0E00"};
    ASSERT_GE(rec.events.size(), start.size());
    EXPECT_EQ(Events(rec.events.begin(), rec.events.begin() + long(start.size())), start);
    const Events end = {"09FF", "01FF", "0B80", "0E00", "0000", "8600", "prog 0,1"};
    EXPECT_EQ(Events(rec.events.end() - long(end.size()), rec.events.end()), end);
    EXPECT_EQ(rec.countOf("prog 512,2"), 1u);
    EXPECT_EQ(rec.image[0x1234], 0x34);
}

TEST(UvepromWords, WriteStartUsesVccpAndFullRouting) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    rec.setOption("Vccp", 60);
    ASSERT_EQ(rec.run(QV_CMD_WRITE), QV_OK);
    const Events start = {"8582", "8780", "0B80", "volt 60,125,140", "0F42", "wait 10000"};
    EXPECT_EQ(Events(rec.events.begin(), rec.events.begin() + 6), start);
}

TEST(UvepromWords, ReadCycleCarriesA16ToA19InLatchB) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(131072), QV_OK); // 27C010 row: rdB 86
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 0x1ABCD ? 0x00 : 0xFF; };
    ASSERT_EQ(rec.run(QV_CMD_BLANK), QV_NOT_BLANK);
    EXPECT_EQ(rec.cb.adr, 0x1ABCDu);
    const Events end = {"09CD", "01AB", "0B87", "0E00", "0000", "8600"}; // no progress close
    EXPECT_EQ(Events(rec.events.end() - 6, rec.events.end()), end);
}

// One byte 0x5A at address 3 of a 27C64 (rd1 E0, rdB 84, pg1 C0, pl1 80, pgB 20, plB 20).
struct ProgramCase {
    int32_t nmul;
    Events words;
};

class UvepromProgramByte : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(UvepromProgramByte, PreCheckPulseVerifyAndFinalPulse) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(8192), QV_OK);
    rec.cb.checkwr = 1;
    rec.setOption("Nmul", GetParam().nmul);
    rec.image[3] = 0x5A;
    rec.readAnswer = [](uint32_t a, unsigned n) -> uint8_t { return a == 3 && n > 0 ? 0x5A : 0xFF; };
    ASSERT_EQ(rec.run(QV_CMD_WRITE), QV_OK);
    EXPECT_EQ(rec.slice("0903", "0904"), GetParam().words);
}

const Events kPreCheckAndPulse = {
    "0903", "01E0", "0B84", "0E00",                                    // pre-check reads 0xFF
    "0B20", "8580", "0D5A", "0903", "01C0", "0B60", "wait 10",         // set-up, high voltage on
    "0180", "0B60", "wait 100",                                        // the pulse on /PGM
    "0B60", "01C0", "0B20", "0DA5",                                    // pulse off, voltage off
    "8582", "0903", "01E0", "0B84", "0E00"};                           // verify reads 0x5A

Events withTail(Events e, const Events& tail) {
    e.insert(e.end(), tail.begin(), tail.end());
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UvepromProgramByte,
    ::testing::Values(
        ProgramCase{0, withTail(kPreCheckAndPulse, {"8582"})},
        ProgramCase{3, withTail(kPreCheckAndPulse,
                                {"0B20", "8580", "0D5A", "0903", "01C0", "0B60", // no 10 µs wait here
                                 "0180", "0B60", "wait 300",                     // DTpw × dNmul
                                 "0B60", "01E0", "0B20", "wait 10", "8582", "0B84",
                                 "0903", "01E0", "0B84", "0E00",                 // final verify
                                 "8582"})}),
    [](const auto& info) { return info.param.nmul ? std::string("withFinalPulse") : std::string("withoutFinalPulse"); });

TEST(UvepromWords, MarginSequenceAroundTheWrite) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    rec.setOption("Margin", 1);
    rec.setOption("Vccp", 60);
    ASSERT_EQ(rec.run(QV_CMD_WRITE), QV_OK);
    auto margin = [](const char* s0, const char* s1, const char* s3) {
        return Events{"volt 50,0,120", "0F40", "0B10", s0, s1, s3,
                      "0B50", "wait 50", "0B70", "wait 10", "0B60", "wait 10", "0B70", "wait 10", "0B50", "wait 10",
                      "0B10", "volt 60,125,140", "0F42"};
    };
    Events enter = margin("0188", "0189", "018B");
    EXPECT_EQ(Events(rec.events.begin() + 6, rec.events.begin() + 6 + long(enter.size())), enter);
    Events leave = withTail(margin("0180", "0181", "0183"), {"0000", "8600", "prog 0,1"});
    EXPECT_EQ(Events(rec.events.end() - long(leave.size()), rec.events.end()), leave);
}

TEST(UvepromWords, ReadIdWithVidOnA9) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 0 ? 0x1E : a == 1 ? 0x8C : 0xFF; };
    ASSERT_EQ(rec.run(QV_CMD_READ_ID), QV_OK);
    const Events want = {"8582", "8780", "volt 50,0,120", "0900", "0180", "0B80", "0F50", "0BC0", "wait 2", "0E00",
                         "0901", "wait 1", "0E00", "0000", "8600"};
    EXPECT_EQ(rec.events, want);
    EXPECT_EQ(rec.cb.value, 0x008C001Eu);
}

TEST(UvepromWords, ReadIdWithoutVidTouchesNothing) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768, 50, 125, 0), QV_OK);
    rec.cb.value = 5;
    EXPECT_EQ(rec.run(QV_CMD_READ_ID), QV_OK);
    EXPECT_EQ(rec.cb.value, 0u);
    EXPECT_TRUE(rec.events.empty());
}

TEST(UvepromWords, MissingChipShowsOneMessageAfterPowerDown) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(2048), QV_OK); // rd1 08, rdB 80
    rec.cb.testins = 1;
    rec.readAnswer = [](uint32_t, unsigned n) -> uint8_t { return n % 2 ? 0x00 : 0xFF; }; // floating lines
    for (uint16_t code : {2, 3, 4, 5}) {
        rec.messages.clear();
        EXPECT_EQ(rec.run(code), QV_NOT_INSERTED) << code;
        const Events tail = {"09FF", "0108", "0B8F", "wait 10", "0E00", "0B0F", "wait 10", "0E00", "0B8F",
                             "0000", "8600", "msg 30 " + kNotConnected};
        EXPECT_EQ(Events(rec.events.end() - long(tail.size()), rec.events.end()), tail) << code;
        EXPECT_EQ(rec.messages.size(), 1u);
    }
}

// forcewr / checkwr / DNnum on the 2716 row, one byte 0x00 at address 7.
struct FlagCase {
    const char* name;
    uint8_t forcewr, checkwr;
    int32_t nnum;
    unsigned takesAfterPulses; // the byte reads back right after this many pulses (0: never)
    uint8_t preCheckValue;     // what the byte holds before
    int result;
    unsigned pulses, reads;    // at address 7
};

class UvepromFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(UvepromFlags, PulsesAndReadsPerByte) {
    const FlagCase& c = GetParam();
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(2048), QV_OK);
    rec.cb.forcewr = c.forcewr;
    rec.cb.checkwr = c.checkwr;
    rec.setOption("Nnum", c.nnum);
    rec.image.assign(2048, 0xFF);
    rec.image[7] = 0x00;
    unsigned pulses = 0;
    // Pulses are counted from the pulse word itself (plB | 0x40 = 0x70 on this row).
    rec.readAnswer = [&](uint32_t a, unsigned) -> uint8_t {
        if (a != 7) return 0xFF;
        pulses = 0;
        auto first = std::find(rec.events.begin(), rec.events.end(), "0907");
        for (auto it = first; it != rec.events.end(); ++it) pulses += *it == "0B70";
        if (pulses == 0) return c.preCheckValue;
        return c.takesAfterPulses && pulses >= c.takesAfterPulses ? 0x00 : 0x0F;
    };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), c.result);
    auto at7 = rec.slice("0907", "0908");
    unsigned gotPulses = 0, gotReads = 0;
    for (auto& e : at7) {
        gotPulses += e == "0B70";
        gotReads += e == "0E00";
    }
    EXPECT_EQ(gotPulses, c.pulses);
    EXPECT_EQ(gotReads, c.reads);
    if (c.result == QV_PROGRAM_FAILED) {
        EXPECT_EQ(rec.cb.adr, 7u);
        EXPECT_EQ(Events(rec.events.end() - 4, rec.events.end()), (Events{"0000", "8600", "0000", "8600"}));
        EXPECT_EQ(rec.countOf("prog 0,1"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UvepromFlags,
    ::testing::Values(
        FlagCase{"checkOnlyOnePulseWhenItTakes", 0, 1, 25, 1, 0xFF, QV_OK, 1, 2},
        FlagCase{"checkRepeatsUntilItTakes", 0, 1, 25, 3, 0xFF, QV_OK, 3, 4},
        FlagCase{"checkGivesUpAfterNnum", 0, 1, 25, 0, 0xFF, QV_PROGRAM_FAILED, 25, 26},
        FlagCase{"alreadyEqualGetsNoPulse", 0, 1, 25, 1, 0x00, QV_OK, 0, 1},
        FlagCase{"noCheckOnePulseNoRead", 0, 0, 25, 0, 0xFF, QV_OK, 1, 0},
        FlagCase{"forceAndCheckSkipsPreCheck", 1, 1, 25, 2, 0x00, QV_OK, 2, 2},
        FlagCase{"forceNoCheckOnePulse", 1, 0, 25, 0, 0x00, QV_OK, 1, 0},
        FlagCase{"nnumZeroCountsAsOnePulse", 1, 1, 0, 0, 0xFF, QV_PROGRAM_FAILED, 1, 1},
        FlagCase{"nnumZeroTakesWithOnePulse", 0, 1, 0, 1, 0xFF, QV_OK, 1, 2},
        FlagCase{"negativeNnumCountsAsOnePulse", 1, 1, -3, 1, 0xFF, QV_OK, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Image bytes of 0xFF are never pulsed, whatever forcewr and checkwr say:
// data lines in (not again while a run of them goes on), one read cycle; a
// chip byte other than 0xFF there fails with that byte. 27C64 row (rd1 E0,
// rdB 84); byte 3 is 0x5A, bytes 4 and 5 are erased, byte 6 holds 0x0F.
struct ErasedCase {
    const char* name;
    uint8_t forcewr, checkwr;
};

class UvepromErasedBytes : public ::testing::TestWithParam<ErasedCase> {};

TEST_P(UvepromErasedBytes, AreReadOnceAndNeverPulsed) {
    const ErasedCase& c = GetParam();
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(8192), QV_OK);
    rec.cb.forcewr = c.forcewr;
    rec.cb.checkwr = c.checkwr;
    rec.image[3] = 0x5A;
    const bool preCheck = !c.forcewr && c.checkwr;
    rec.readAnswer = [preCheck](uint32_t a, unsigned n) -> uint8_t {
        if (a == 3) return preCheck && n == 0 ? 0xFF : 0x5A;
        return a == 6 ? 0x0F : 0xFF;
    };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 6u);
    EXPECT_EQ(rec.cb.value, 0x0Fu);
    const Events erased = {"8582", "0904", "01E0", "0B84", "0E00", "0905", "01E0", "0B84", "0E00",
                           "0906", "01E0", "0B84", "0E00", "0000", "8600", "0000", "8600"};
    ASSERT_GE(rec.events.size(), erased.size());
    EXPECT_EQ(Events(rec.events.end() - long(erased.size()), rec.events.end()), erased);
    EXPECT_EQ(rec.countOf("wait 100"), 1u) << "the one pulse, of byte 3";
    // Bytes 0-2 are erased too: the run from the start enters the read-back once.
    EXPECT_EQ(rec.at(6, 14),
              (Events{"8582", "0900", "01E0", "0B84", "0E00", "prog 0,2", "0901", "01E0", "0B84", "0E00",
                      "0902", "01E0", "0B84", "0E00"}));
}

INSTANTIATE_TEST_SUITE_P(Flags, UvepromErasedBytes,
                         ::testing::Values(ErasedCase{"checkOnly", 0, 1}, ErasedCase{"forceAndCheck", 1, 1},
                                           ErasedCase{"forceOnly", 1, 0}, ErasedCase{"neither", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UvepromWords, ZeroBitWhereImageHasOneFailsAtPreCheck) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    rec.cb.checkwr = 1;
    rec.image[5] = 0x0F;
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 5 ? 0xF0 : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 5u);
    EXPECT_EQ(rec.cb.value, 0xF0u);
    EXPECT_EQ(rec.countOf("0B60"), 0u); // no pulse anywhere
}

TEST(UvepromWords, CancelStopsTheLoopAndPowersDown) {
    PortRecorder rec("uveprom");
    ASSERT_EQ(rec.select(32768), QV_OK);
    rec.cancelAtStep = 3; // the step at 1024
    ASSERT_EQ(rec.run(QV_CMD_READ), QV_OK);
    const Events end = {"0E00", "prog 1024,2", "0000", "8600", "prog 0,1"};
    EXPECT_EQ(Events(rec.events.end() - 5, rec.events.end()), end);
}

} // namespace
