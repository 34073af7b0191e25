// eraseprom's command words, exactly, with a recording port.
#include "../common/port_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using quorvel::testing::PortRecorder;
using Events = std::vector<std::string>;

TEST(ErasepromDescribe, EraseSupportedNoMarginAndItsOwnDefaults) {
    PortRecorder rec("eraseprom");
    const ControlBlock& cb = rec.cb;
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k)
        EXPECT_EQ(cb.supported[k], (k >= 1 && k <= 5) || k == 7 || k == 8 ? 1 : 0) << k;
    EXPECT_EQ(cb.vccmax, 60);
    EXPECT_EQ(cb.vidmax, 120);
    EXPECT_EQ(cb.reserved, 6);
    EXPECT_NE(std::string(cb.credit).find("eraseprom"), std::string::npos);
    struct Opt { const char* full; int32_t def, max; };
    const Opt want[] = {{"dWrAlg", 0, 0}, {"DVccp", 50, 70}, {"DVccv", 45, 60},
                        {"DTpw", 100, 0}, {"DNnum", 25, 0},  {"dNmul", 0, 1000}, {"dVfVpp", 0, 140}};
    for (size_t i = 0; i < std::size(want); ++i) {
        const OptionDescriptor& o = cb.options[i];
        EXPECT_EQ(std::string(1, o.kind) + o.name, want[i].full);
        EXPECT_EQ(o.value, 0);
        EXPECT_EQ(o.def, want[i].def) << want[i].full;
        EXPECT_EQ(o.max, want[i].max) << want[i].full;
    }
    EXPECT_EQ(cb.options[std::size(want)].kind, 0);
}

TEST(ErasepromSelect, FiveRowsVppmaxAlways150) {
    PortRecorder rec("eraseprom");
    struct Row { uint32_t size; uint8_t pins; };
    for (Row r : {Row{32768, 28}, Row{65536, 28}, Row{131072, 32}, Row{262144, 32}, Row{524288, 32}}) {
        EXPECT_EQ(rec.select(r.size), QV_OK) << r.size;
        EXPECT_EQ(rec.cb.pins, r.pins);
        EXPECT_EQ(rec.cb.vppmax, 150);
    }
    for (uint32_t size : {2048u, 8192u, 1048576u}) EXPECT_EQ(rec.select(size), QV_NO_CHIP) << size;
    // No chip selected: a failure the host reports; Read ID still answers 0 with value 0.
    for (uint16_t code : {2, 3, 4, 5, 7, 8}) {
        EXPECT_EQ(rec.run(code), code == 8 ? QV_OK : QV_NO_CHIP) << code;
        EXPECT_TRUE(rec.events.empty()) << code;
    }
    for (uint16_t code : {6, 9, 10, 11}) EXPECT_EQ(rec.run(code), QV_NOT_IMPLEMENTED) << code;
}

TEST(ErasepromWords, WriteHasNoMarginSequence) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(65536, 50, 120), QV_OK);
    rec.setOption("Vccp", 50);
    rec.image[0] = 0x00; // programmed: its pulse follows the start at once
    ASSERT_EQ(rec.run(QV_CMD_WRITE), QV_OK);
    EXPECT_EQ(Events(rec.events.begin(), rec.events.begin() + 7),
              (Events{"8582", "8780", "0B80", "volt 50,120,140", "0F44", "wait 10000", "0B30"}));
    EXPECT_EQ(rec.countOf("0B10"), 0u);
    EXPECT_EQ(rec.countOf("volt 50,0,120"), 0u);
}

// The shared write never pulses an image byte of 0xFF: one read each, the
// data lines put in once for a run; a programmed chip byte there fails.
TEST(ErasepromWords, ErasedImageBytesAreReadOnceAndNeverPulsed) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(65536, 50, 120), QV_OK); // rd1 00, rdB 80
    rec.cb.forcewr = 1;
    rec.cb.checkwr = 1;
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 0x0102 ? 0x00 : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 0x0102u);
    EXPECT_EQ(rec.cb.value, 0x00u);
    Events want = {"8582", "8780", "0B80", "volt 50,120,140", "0F44", "wait 10000", "8582"};
    for (uint32_t a = 0; a <= 0x0102; ++a) {
        char low[8], high[8];
        std::snprintf(low, sizeof low, "09%02X", unsigned(a & 0xFF));
        std::snprintf(high, sizeof high, "01%02X", unsigned(a >> 8));
        want.insert(want.end(), {low, high, "0B80", "0E00"});
        if (a % 1024 == 0) want.push_back("prog " + std::to_string(a) + ",2");
    }
    want.insert(want.end(), {"0000", "8600", "0000", "8600"});
    EXPECT_EQ(rec.events, want);
}

// One erase attempt on the 64 KB row (rdB 80, pwrF 44, erB 30, elB 20).
TEST(ErasepromWords, OneEraseAttemptThenAFullVerify) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(65536, 50, 120), QV_OK);
    ASSERT_EQ(rec.run(QV_CMD_ERASE), QV_OK);
    const Events head = {"8582", "8780", "0B80", "volt 50,120,140", "0F40", "wait 10000",  // start, not a write
                         "prog 65536,0",
                         "volt 50,140,140", "0F54", "wait 100", "prog 0,2",
                         "0B30", "8580", "0DFF", "0900", "0100", "0B70", "wait 100",
                         "0B60", "wait 100000",                                           // the erase pulse
                         "0B70", "0F40", "8582", "volt 45,0,140", "0B80", "wait 1000",
                         "0900", "0100", "0B80", "0E00", "prog 0,2"};                     // the verify begins
    ASSERT_GE(rec.events.size(), head.size());
    EXPECT_EQ(Events(rec.events.begin(), rec.events.begin() + long(head.size())), head);
    EXPECT_EQ(rec.countOf("0E00"), 65536u);
    EXPECT_EQ(rec.countOf("wait 100000"), 1u);
    EXPECT_EQ(Events(rec.events.end() - 3, rec.events.end()), (Events{"0000", "8600", "prog 0,1"}));
}

// VfVpp 140 (the W27C020's sheet): after the pulse Vid leaves A9, Vpp stays
// on pin 1 at 14 V and every verify read keeps the high voltage on (256 KB
// row: rdB 8C, pwrF 81, erB 24, elB 20).
TEST(ErasepromWords, VerifyWithVppAt14VKeepsVppOnItsPinForEveryRead) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(262144, 50, 120), QV_OK);
    rec.setOption("VfVpp", 140);
    ASSERT_EQ(rec.run(QV_CMD_ERASE), QV_OK);
    const Events head = {"8582", "8780", "0B8C", "volt 50,120,140", "0F80", "wait 10000",
                         "prog 262144,0",
                         "volt 50,140,140", "0F91", "wait 100", "prog 0,2",
                         "0B24", "8580", "0DFF", "0900", "0100", "0B64", "wait 100",
                         "0B60", "wait 100000",                                     // /PGM low: the pulse
                         "0B64", "0F81", "8582", "volt 45,140,140", "0BCC", "wait 1000",
                         "0900", "0100", "0BCC", "0E00", "prog 0,2"};               // verify, Vpp on
    ASSERT_GE(rec.events.size(), head.size());
    EXPECT_EQ(Events(rec.events.begin(), rec.events.begin() + long(head.size())), head);
    EXPECT_EQ(rec.countOf("0E00"), 262144u);
    EXPECT_EQ(rec.countOf("0B8C") + rec.countOf("0B8D") + rec.countOf("0B8E") + rec.countOf("0B8F"), 1u)
        << "the start's only: no verify read with the high voltage off";
    EXPECT_EQ(rec.countOf("0BCF"), 65536u) << "the last quarter: A16 and A17 set, Vpp still on";
    EXPECT_EQ(Events(rec.events.end() - 3, rec.events.end()), (Events{"0000", "8600", "prog 0,1"}));
}

// Where Vpp is /OE (64 KB row) the verify must read with /OE low: the option
// cannot apply there, and the verify stays the plain read.
TEST(ErasepromWords, VerifyWithVppIsIgnoredWhereVppIsTheOutputEnable) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(65536, 50, 120), QV_OK);
    rec.setOption("VfVpp", 140);
    ASSERT_EQ(rec.run(QV_CMD_ERASE), QV_OK);
    EXPECT_EQ(rec.countOf("volt 45,0,140"), 1u);
    EXPECT_EQ(rec.countOf("volt 45,140,140"), 0u);
    EXPECT_EQ(rec.countOf("0BC0"), 0u);
    EXPECT_EQ(rec.countOf("0B80"), 65536u + 2u) << "the start, the verify's set-up, then one per read";
}

TEST(ErasepromWords, NeverBlankGivesOneAfterTwentyAttemptsEachVerifyingUpToTheBadByte) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(32768, 50, 120), QV_OK);
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 0x7FFF ? 0x7F : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_NOT_BLANK);
    EXPECT_EQ(rec.countOf("wait 100000"), 20u);
    EXPECT_EQ(rec.countOf("0E00"), 20u * 32768u);
    EXPECT_EQ(rec.countOf("prog 32768,0"), 1u);
    EXPECT_EQ(Events(rec.events.end() - 3, rec.events.end()), (Events{"0000", "8600", "prog 0,1"}));
}

TEST(ErasepromWords, CancelDuringVerifyEndsTheEraseAsPassed) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(32768, 50, 120), QV_OK);
    rec.readAnswer = [](uint32_t, unsigned) -> uint8_t { return 0xFF; };
    rec.cancelAtStep = 3; // "prog 0,2" of the pulse, then the verify steps at 0 and 512
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_OK);
    EXPECT_EQ(rec.countOf("wait 100000"), 1u);
    EXPECT_EQ(Events(rec.events.end() - 4, rec.events.end()), (Events{"prog 512,2", "0000", "8600", "prog 0,1"}));
}

TEST(ErasepromWords, ReadIdOnThe128KRow) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(131072, 50, 120, 120), QV_OK);
    rec.readAnswer = [](uint32_t a, unsigned) -> uint8_t { return a == 0 ? 0xDA : a == 1 ? 0x01 : 0xFF; };
    ASSERT_EQ(rec.run(QV_CMD_READ_ID), QV_OK);
    const Events want = {"8582", "8780", "volt 50,0,120", "0900", "0100", "0B8E", "0F90", "0BCE", "wait 2", "0E00",
                         "0901", "wait 1", "0E00", "0000", "8600"};
    EXPECT_EQ(rec.events, want);
    EXPECT_EQ(rec.cb.value, 0x000100DAu);
}

TEST(ErasepromWords, MissingChipStopsEraseBeforeAnyHighVoltage) {
    PortRecorder rec("eraseprom");
    ASSERT_EQ(rec.select(524288, 50, 120), QV_OK);
    rec.cb.testins = 1;
    rec.readAnswer = [](uint32_t, unsigned n) -> uint8_t { return n % 2 ? 0x00 : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_NOT_INSERTED);
    EXPECT_EQ(rec.messages, (std::vector<std::string>{"\003EEPROM not connected!"}));
    EXPECT_EQ(rec.countOf("volt 50,140,140"), 0u);
    EXPECT_EQ(rec.countOf("prog 524288,0"), 0u);
}

} // namespace
