// flashvpp word for word: the staged module against a recording port.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "../jedecflash/flash_recorder.h"

namespace quorvel::testing {
namespace {

struct Row {
    std::uint32_t size;
    int pins, rdB, rd1, pwrF, pg1, we1, pgB, weB;
};
const Row kRows[] = {
    {32768, 28, 0x80, 0x80, 0x42, 0x80, 0x00, 0x70, 0x60}, {65536, 32, 0x8F, 0x00, 0x81, 0x00, 0x00, 0x7C, 0x68},
    {131072, 32, 0x8E, 0x00, 0x81, 0x00, 0x00, 0x7E, 0x6A}, {262144, 32, 0x8C, 0x00, 0x81, 0x00, 0x00, 0x7C, 0x68},
    {524288, 32, 0x80, 0x00, 0x81, 0x00, 0x00, 0x74, 0x60},
};
const Row& k32K = kRows[0];
const Row& k64K = kRows[1];
const Row& k128K = kRows[2];

// Both strobes fall before the byte is put out; the address is always 0.
Words commandCycle(const Row& r, int d) {
    return {"0900", w(0x100, r.pg1), w(0xB00, r.weB), w(0x100, r.we1), w(0xD00, d), w(0xB00, r.pgB), w(0x100, r.pg1)};
}
Words dataWriteCycle(const Row& r, std::uint32_t a, int d) {
    const int h = (a >> 8) & 0xFF, t = top(a);
    return {w(0x900, a & 0xFF), w(0x100, h | r.pg1), w(0xB00, t | r.pgB), w(0x100, h | r.we1),
            w(0xB00, t | r.weB), w(0xD00, d),        w(0x100, h | r.pg1), w(0xB00, t | r.pgB)};
}
// No latch restored after the read.
Words readCycle(const Row& r, std::uint32_t a) {
    return {w(0x900, a & 0xFF), w(0x100, ((a >> 8) & 0xFF) | r.rd1), w(0xB00, top(a) | r.rdB), "0E00"};
}
// The verify reads keep latch 0xB bit 6 (Vpp on): without 12 V the command
// register forgets the verify command.
Words verifyReadCycle(const Row& r, std::uint32_t a) {
    return {w(0x900, a & 0xFF), w(0x100, ((a >> 8) & 0xFF) | r.rd1), w(0xB00, top(a) | r.rdB | 0x40), "0E00"};
}
Words startWrite(const Row& r, const std::string& volt = "volt 50,120,140") {
    return {"8780", w(0xB00, r.pgB), "8580", volt, w(0xF00, r.pwrF), "wait 100000"};
}
// Program set-up, address and data, the pulse, then program verify (C0h):
// the byte is read back at the chip's margin, never plainly.
Words programOperation(const Row& r, std::uint32_t a, int d, int settleUs = 20, int verifyUs = 10) {
    return Words{w(0x100, r.pg1), w(0xB00, top(a) | r.pgB), "8580"} + commandCycle(r, 0x40) +
           dataWriteCycle(r, a, d) + Words{"wait " + std::to_string(settleUs)} + commandCycle(r, 0xC0) +
           Words{"wait " + std::to_string(verifyUs), "8582"} + verifyReadCycle(r, a);
}

TEST(FlashvppDescribe, CapabilitiesOptionsAndVppmax) {
    FlashRecorder rec("flashvpp");
    for (int k = 0; k < 16; ++k) {
        const bool on = k == 2 || k == 3 || k == 4 || k == 5 || k == 7 || k == 8;
        EXPECT_EQ(rec.cb.supported[k], on ? 1 : 0) << k;
    }
    EXPECT_EQ(rec.cb.emptyval, 0xFFu);
    EXPECT_EQ(rec.cb.reserved, 6);
    EXPECT_EQ(rec.cb.vppmax, 140);
    struct Option {
        const char* name;
        int value, max;
    };
    const Option expected[] = {{"Vccp", 50, 70}, {"Vccv", 50, 70}, {"ErTime", 20000, 0}, {"WrTime", 20, 0},
                               {"Nnum", 25, 0},    {"VfTime", 10, 0},    {"ErNum", 1000, 1000}};
    const OptionDescriptor* o = rec.cb.options;
    for (const Option& e : expected) {
        ASSERT_EQ(o->kind, 'D');
        EXPECT_STREQ(o->name, e.name);
        EXPECT_EQ(o->value, e.value);
        EXPECT_EQ(o->def, e.value);
        EXPECT_EQ(o->max, e.max);
        ++o;
    }
    EXPECT_EQ(o->kind, 0);
}

TEST(FlashvppSelect, EverySizeAndNoChip) {
    FlashRecorder rec("flashvpp");
    for (const Row& r : kRows) {
        EXPECT_EQ(rec.select(r.size, 50, 120, 120), 0);
        EXPECT_EQ(rec.cb.pins, r.pins);
    }
    EXPECT_EQ(rec.select(16384), QV_NO_CHIP);
    for (int code : {2, 3, 4, 5, 7, 8}) {
        EXPECT_EQ(rec.run(code), QV_NO_CHIP) << code;
        EXPECT_TRUE(rec.events.empty()) << code;
    }
    for (int code : {6, 9, 10, 11}) EXPECT_EQ(rec.run(code), QV_NOT_IMPLEMENTED) << code;
}

TEST(FlashvppWords, ReadIdWithCommandCyclesAndResetAfter) {
    FlashRecorder rec("flashvpp");
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0 ? 0x89 : 0xB8; };
    rec.select(k64K.size, 50, 120, 0);
    EXPECT_EQ(rec.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rec.cb.value, 0x00B80089u);
    const Words reset = commandCycle(k64K, 0xFF);
    EXPECT_EQ(reset, (Words{"0900", "0100", "0B68", "0100", "0DFF", "0B7C", "0100"}));
    EXPECT_EQ(rec.events, (Words{"8780", "0B7C", "8580", "volt 50,120,0", "0F80", "wait 100000"} + reset +
                           Words{"wait 10"} + reset + Words{"wait 10"} + commandCycle(k64K, 0x90) +
                           Words{"wait 10", "8582", "0B8F", "0900", "0100", "0E00", "0901", "0E00"} + reset + reset +
                           Words{"0000"}));

    rec.select(k64K.size, 50, 120, 140);
    EXPECT_EQ(rec.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rec.cb.value, 0x00B80089u);
    EXPECT_EQ(rec.events, (Words{"8780", "0B7C", "8580", "volt 50,120,140", "0F90", "wait 100000", "8582", "0BCF",
                                 "wait 10", "0900", "0100", "0E00", "0901", "0E00"} +
                           reset + reset + Words{"0000"}));
}

TEST(FlashvppWords, WriteRetriesUpToDNnumAndFails) {
    FlashRecorder rec("flashvpp");
    rec.select(k128K.size, 50, 120, 120);
    rec.setOption("Nnum", 1);
    rec.image[0] = 0x12;
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x00; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 0u);
    EXPECT_EQ(rec.cb.value, 0u);
    EXPECT_EQ(rec.events, (startWrite(k128K) + programOperation(k128K, 0, 0x12) + programOperation(k128K, 0, 0x12) +
                           Words{"0000"}));
    EXPECT_EQ(programOperation(k128K, 0, 0x12)[5], "0B6A") << "both strobes of the 128 KB row";
}

// Bytes of 0xFF get no program operation: the data lines in (not again
// while a run of them goes on) and the plain read; a chip byte other than
// 0xFF there fails at once, without retries.
TEST(FlashvppWords, ErasedImageBytesAreReadOnceAndNeverProgrammed) {
    FlashRecorder rec("flashvpp");
    rec.select(k128K.size, 50, 120, 120);
    rec.image[1] = 0x12;
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 1 ? 0x12 : a == 4 ? 0xF0 : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 4u);
    EXPECT_EQ(rec.cb.value, 0xF0u);
    EXPECT_EQ(rec.events, startWrite(k128K) + Words{"8582"} + readCycle(k128K, 0) + Words{"prog 0,2"} +
                              programOperation(k128K, 1, 0x12) + Words{"8582"} + readCycle(k128K, 2) +
                              readCycle(k128K, 3) + readCycle(k128K, 4) + Words{"0000"});
    EXPECT_EQ(rec.countOf("0D40"), 1u) << "one program set-up, for the one byte that is not 0xFF";
}

TEST(FlashvppWords, ProgramOperationsPerByteFollowDNnumWithoutWrapping) {
    struct Case {
        std::int32_t nnum;
        unsigned operations;
    };
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{25, 26}, Case{70000, 70001}}) {
        FlashRecorder rec("flashvpp");
        rec.select(k64K.size, 50, 120, 120);
        rec.setOption("Nnum", c.nnum);
        rec.image[0] = 0x12; // a byte to program; a 0xFF byte would only be read once
        rec.recording = false;
        unsigned reads = 0;
        rec.readAnswer = [&reads](std::uint32_t, unsigned) -> std::uint8_t {
            ++reads;
            return 0x00;
        };
        EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
        EXPECT_EQ(reads, c.operations) << c.nnum;
    }
}

TEST(FlashvppWords, ByteThatTakesOnItsSecondOperationThenCancel) {
    FlashRecorder rec("flashvpp");
    rec.select(k64K.size, 50, 120, 120);
    rec.setOption("WrTime", 10);
    rec.setOption("VfTime", 6);
    rec.image[0] = 0x3C;
    rec.cancelAtStep = 1; // the step after address 0
    rec.readAnswer = [](std::uint32_t, unsigned n) -> std::uint8_t { return n == 0 ? 0xFF : 0x3C; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), 0);
    EXPECT_EQ(rec.events, (startWrite(k64K) + programOperation(k64K, 0, 0x3C, 10, 6) +
                           programOperation(k64K, 0, 0x3C, 10, 6) + Words{"prog 0,2", "prog 0,1", "0000"}));
    EXPECT_EQ(programOperation(k64K, 0, 0x3C)[23], "0DC0") << "program verify after the pulse's wait";
}

// One erase pass: set-up and erase, the step, the pulse, erase verify at v, the wait.
Words erasePass(const Row& r, unsigned pass, std::uint32_t v) {
    return Words{"8580"} + commandCycle(r, 0x20) + commandCycle(r, 0x20) +
           Words{"prog " + std::to_string(pass) + ",2", "wait 20000"} + dataWriteCycle(r, v, 0xA0) +
           Words{"8582", "wait 20000"};
}

// Before any erase pulse: the start, the reset, then every byte programmed to
// 00h with the write's program operations and progress steps (total: size).
Words erasePreprogram(const Row& r) {
    Words expected = startWrite(r) + commandCycle(r, 0xFF) + commandCycle(r, 0xFF);
    for (std::uint32_t a = 0; a < r.size; ++a) {
        const Words operation = programOperation(r, a, 0x00);
        expected.insert(expected.end(), operation.begin(), operation.end());
        if (a % (r.size / 64) == 0) expected.push_back("prog " + std::to_string(a) + ",2");
    }
    return expected + Words{"prog 0,1", "prog 1000,0"}; // the window counts the passes
}

// Pre-programming reads every byte back as 00h (its first read); the erase
// verifies read what `erased` says for the later reads.
PortRecorder::ReadAnswer preprogrammedThen(std::function<std::uint8_t(std::uint32_t, unsigned)> erased) {
    return [erased](std::uint32_t a, unsigned n) -> std::uint8_t { return n == 0 ? 0x00 : erased(a, n - 1); };
}

TEST(FlashvppWords, EraseProgramsEveryByteTo00hBeforeTheFirstPulse) {
    FlashRecorder rec("flashvpp");
    rec.select(k32K.size, 50, 120, 120);
    rec.readAnswer = preprogrammedThen([](std::uint32_t, unsigned) -> std::uint8_t { return 0xFF; });
    EXPECT_EQ(rec.run(QV_CMD_ERASE), 0);
    Words expected = erasePreprogram(k32K) + erasePass(k32K, 1, 0);
    for (std::uint32_t a = 0; a < k32K.size; ++a) {
        const Words read = verifyReadCycle(k32K, a);
        expected.insert(expected.end(), read.begin(), read.end());
    }
    EXPECT_EQ(rec.events, (expected + Words{"prog 0,1", "0000"}));
    EXPECT_EQ(rec.countOf("0DC0"), k32K.size) << "one program verify per byte";
    EXPECT_TRUE(rec.messages.empty());
}

TEST(FlashvppWords, AByteThatDoesNotProgramTo00hStopsTheEraseBeforeAnyPulse) {
    FlashRecorder rec("flashvpp");
    rec.select(k64K.size, 50, 120, 120);
    rec.setOption("Nnum", 2);
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0x1234 ? 0x10 : 0x00; };
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 0x1234u);
    EXPECT_EQ(rec.cb.value, 0x10u);
    EXPECT_EQ(rec.countOf("0D20"), 0u) << "no erase command";
    EXPECT_EQ(rec.countOf("0D40"), 0x1234u + 3) << "three program operations for the failing byte";
    EXPECT_EQ(rec.events.back(), "0000");
    EXPECT_TRUE(rec.messages.empty()) << "the host reports the result";
}

TEST(FlashvppWords, EraseNeedingTwoPassesResumesTheVerifyWithOneCommandThere) {
    FlashRecorder rec("flashvpp");
    rec.select(k64K.size, 50, 120, 120);
    // The first 1000 bytes erase in the first pass, the rest in the second.
    rec.readAnswer = preprogrammedThen(
        [](std::uint32_t a, unsigned n) -> std::uint8_t { return a == 1000 && n == 0 ? 0x00 : 0xFF; });
    EXPECT_EQ(rec.run(QV_CMD_ERASE), 0);
    Words expected = erasePreprogram(k64K) + erasePass(k64K, 1, 0);
    auto append = [&expected](const Words& more) { expected.insert(expected.end(), more.begin(), more.end()); };
    for (std::uint32_t a = 0; a <= 1000; ++a) append(verifyReadCycle(k64K, a));
    append(erasePass(k64K, 2, 1000));
    for (std::uint32_t a = 1000; a < k64K.size; ++a) append(verifyReadCycle(k64K, a));
    append({"prog 0,1", "0000"});
    EXPECT_EQ(rec.events, expected);
    EXPECT_EQ(rec.countOf("0DA0"), 2u);
    EXPECT_TRUE(rec.messages.empty());
}

// The host reports the failure ("Erase error: 10D"); the module adds no box of its own.
TEST(FlashvppWords, EraseThatNeverVerifiesFailsWith10D) {
    FlashRecorder rec("flashvpp");
    rec.select(k32K.size, 50, 120, 120);
    rec.readAnswer = preprogrammedThen([](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0 ? 0x00 : 0xFF; });
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rec.countOf("0DA0"), 1000u) << "the Quick group's most pulses";
    EXPECT_EQ(rec.countOf("prog 1000,2"), 1u);
    EXPECT_EQ(rec.countOf("0E00"), k32K.size + 1000u) << "pre-programming, then each verify stops at address 0";
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(Words(rec.events.end() - 3, rec.events.end()), (Words{"0E00", "prog 0,1", "0000"}));
}

// The pass limit is the group's ErNum (each maker's most pulses): the window's
// total is that limit and the bar steps once per pass.
TEST(FlashvppWords, ThePassLimitIsTheOptionAndTheWindowCountsThePasses) {
    for (const std::int32_t limit : {1, 3, 500}) {
        FlashRecorder rec("flashvpp");
        rec.select(k32K.size, 50, 120, 120);
        rec.setOption("ErNum", limit);
        rec.readAnswer = preprogrammedThen([](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0 ? 0x00 : 0xFF; });
        EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_ERASE_FAILED) << limit;
        EXPECT_EQ(rec.countOf("0DA0"), std::size_t(limit)) << limit;
        EXPECT_EQ(rec.countOf("prog " + std::to_string(limit) + ",0"), 1u) << "the passes' window";
        for (std::int32_t pass = 1; pass <= limit; ++pass)
            EXPECT_EQ(rec.countOf("prog " + std::to_string(pass) + ",2"), 1u) << pass;
    }
}

// A cancel is no verdict on the chip: 0 without a message (the host tells the cancel).
TEST(FlashvppWords, CancelWhilePreprogrammingOrInTheFirstErasePassEndsWithoutAMessage) {
    struct Case {
        unsigned cancelAtStep;
        std::size_t reads;  // pre-programming reads before the cancel
        std::size_t erasePulses;
    };
    // 32 KB: a step every 512 bytes, 64 while pre-programming; the 65th is erase pass 1.
    for (const Case c : {Case{1, 1, 0}, Case{2, 513, 0}, Case{65, 32768, 1}}) {
        FlashRecorder rec("flashvpp");
        rec.select(k32K.size, 50, 120, 120);
        rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x00; };
        rec.cancelAtStep = c.cancelAtStep;
        EXPECT_EQ(rec.run(QV_CMD_ERASE), 0) << c.cancelAtStep;
        EXPECT_EQ(rec.countOf("0E00"), c.reads) << c.cancelAtStep;
        EXPECT_EQ(rec.countOf("wait 20000"), 0u) << "no erase pulse ran its length";
        EXPECT_EQ(rec.countOf("0D20"), 2 * c.erasePulses) << c.cancelAtStep;
        EXPECT_TRUE(rec.messages.empty()) << c.cancelAtStep;
        EXPECT_EQ(Words(rec.events.end() - 2, rec.events.end()), (Words{"prog 0,1", "0000"})) << c.cancelAtStep;
    }
}

TEST(FlashvppWords, ReadClosesTheWindowBeforeThePowerDown) {
    FlashRecorder rec("flashvpp");
    rec.select(k32K.size, 50, 120, 120);
    rec.cancelAtStep = 1;
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0xA5; };
    EXPECT_EQ(rec.run(QV_CMD_READ), 0);
    EXPECT_EQ(rec.image[0], 0xA5);
    EXPECT_EQ(rec.events, (Words{"8582", "8780", "0B80", "volt 50,120,140", "0F40", "wait 100000"} +
                           readCycle(k32K, 0) + Words{"prog 0,2", "prog 0,1", "0000"}));
    EXPECT_EQ(readCycle(k32K, 0)[2], "0B80") << "reads switch the high voltages off";
}

TEST(FlashvppWords, CompareCountsAndMarksDifferences) {
    FlashRecorder rec("flashvpp");
    rec.select(k32K.size, 50, 120, 120);
    rec.recording = false;
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 7 || a == 32767 ? 0x00 : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_COMPARE), 0);
    EXPECT_EQ(rec.cb.value, 2u);
    EXPECT_EQ(rec.marks, (std::vector<std::uint32_t>{7, 32767}));
}

} // namespace
} // namespace quorvel::testing
