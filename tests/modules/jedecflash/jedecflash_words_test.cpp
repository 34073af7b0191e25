// jedecflash word for word: the staged module against a recording port.
#include <gtest/gtest.h>

#include <cstdio>

#include "flash_recorder.h"

namespace quorvel::testing {
namespace {

struct Row {
    std::uint32_t size;
    int pins, rdB, rd1, pwrF, pg1, we1, pgB, weB;
};
const Row kRows[] = {
    {32768, 28, 0x80, 0x80, 0x42, 0x80, 0x00, 0x70, 0x60}, {65536, 32, 0x8F, 0x00, 0x81, 0x00, 0x00, 0x7F, 0x68},
    {131072, 32, 0x8E, 0x00, 0x81, 0x00, 0x00, 0x7E, 0x68}, {262144, 32, 0x8C, 0x00, 0x81, 0x00, 0x00, 0x7C, 0x68},
    {524288, 32, 0x84, 0x00, 0x81, 0x00, 0x00, 0x74, 0x60},
};
const Row& k32K = kRows[0];
const Row& k128K = kRows[2];

Words commandCycle(const Row& r, std::uint16_t x, int d) {
    const int l = x & 0xFF, m = x >> 8;
    return {w(0x900, l), w(0xB00, r.pgB), w(0x100, m | r.pg1), w(0x100, m | r.we1),
            w(0xB00, r.weB), w(0xD00, d), w(0xB00, r.pgB), w(0x100, m | r.pg1)};
}
Words commands(const Row& r, std::initializer_list<int> bytes, std::uint16_t adr1 = 0x5555,
               std::uint16_t adr2 = 0x2AAA) {
    // The unlock pattern: AA at adr1, 55 at adr2, the command at adr1.
    Words out;
    int i = 0;
    for (int b : bytes) out = out + commandCycle(r, (i++ % 3 == 1) ? adr2 : adr1, b);
    return out;
}
Words dataWriteCycle(const Row& r, std::uint32_t a, int d) {
    const int h = (a >> 8) & 0xFF, t = top(a);
    return {w(0x900, a & 0xFF), w(0x100, h | r.pg1), w(0xB00, t | r.pgB), w(0x100, h | r.we1),
            w(0xB00, t | r.weB), w(0xD00, d),        w(0x100, h | r.pg1), w(0xB00, t | r.pgB)};
}
Words readCycle(const Row& r, std::uint32_t a) {
    const int t = top(a);
    return {w(0x900, a & 0xFF), w(0x100, ((a >> 8) & 0xFF) | r.rd1), w(0xB00, t | r.rdB), "0E00",
            w(0xB00, t | (r.pgB & 0x3F))};
}
Words startWrite(const Row& r, int routing, const std::string& volt) {
    return {"8780", w(0xB00, r.pgB), "8580", volt, w(0xF00, routing), "wait 100000"};
}
Words poll(const Row& r, std::uint32_t a) { return Words{"wait 1"} + readCycle(r, a); }

TEST(JedecflashDescribe, CapabilitiesAndOptions) {
    FlashRecorder rec("jedecflash");
    for (int k = 0; k < 16; ++k) {
        const bool on = k == 2 || k == 3 || k == 4 || k == 5 || k == 7 || k == 8 || k == 10;
        // Lock only for the rows that name a lock (lock=).
        EXPECT_EQ(rec.cb.supported[k], k == 10 ? QV_SUPPORTED_BY_ROW : on ? 1 : 0) << k;
    }
    EXPECT_EQ(rec.cb.emptyval, 0xFFu);
    EXPECT_EQ(rec.cb.reserved, 6);
    EXPECT_EQ(rec.cb.vccmax, 0);
    ASSERT_NE(rec.cb.credit, nullptr);
    struct Option {
        char kind;
        const char* name;
        int value, def, max;
    };
    const Option expected[] = {{'D', "Vccp", 50, 50, 0},       {'D', "Vccv", 50, 50, 0},
                               {'D', "MaxWT", 50, 50, 0},      {'D', "ErTime", 10000000, 10000000, 0},
                               {'H', "Adr1", 21845, 21845, 0}, {'H', "Adr2", 10922, 10922, 0}};
    const OptionDescriptor* o = rec.cb.options;
    for (const Option& e : expected) {
        ASSERT_EQ(o->kind, e.kind);
        EXPECT_STREQ(o->name, e.name);
        EXPECT_EQ(o->value, e.value);
        EXPECT_EQ(o->def, e.def);
        EXPECT_EQ(o->max, e.max);
        ++o;
    }
    EXPECT_EQ(o->kind, 0);
}

TEST(JedecflashSelect, EverySizeAndNoChip) {
    FlashRecorder rec("jedecflash");
    for (const Row& r : kRows) {
        EXPECT_EQ(rec.select(r.size), 0);
        EXPECT_EQ(rec.cb.pins, r.pins);
    }
    EXPECT_EQ(rec.select(1048576), QV_NO_CHIP);
    for (int code = 2; code <= 10; ++code) {
        if (code == 9) continue;
        EXPECT_EQ(rec.run(code), QV_NO_CHIP) << code;
        EXPECT_TRUE(rec.events.empty()) << code;
    }
    EXPECT_EQ(rec.run(9), 0);
    EXPECT_EQ(rec.run(11), 0);
    EXPECT_EQ(rec.run(12), QV_NOT_IMPLEMENTED);
    rec.select(32768);
    EXPECT_EQ(rec.run(6), QV_NOT_IMPLEMENTED);
    EXPECT_TRUE(rec.events.empty());
}

TEST(JedecflashWords, LockIsTheStartAndSixCommandCycles) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    EXPECT_EQ(rec.run(QV_CMD_LOCK), 0);
    EXPECT_EQ(rec.events, (startWrite(k128K, 0x80, "volt 50,0,120") +
                           commands(k128K, {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x40}) + Words{"wait 1000000", "0000"}));
}

// With testins on, the start is followed by the board's pull test (address
// 0xFF, the read bits, pulled up then down); a chip that drives the lines
// leaves latch 0xB and the data direction as the start had them.
TEST(JedecflashWords, InsertionTestAfterTheStartAndWhatAnEmptySocketGives) {
    const Words pullTest = {"8582", w(0x900, 0xFF), w(0x100, k128K.rd1), w(0xB00, k128K.rdB | 0x8F), "wait 10",
                            "0E00", w(0xB00, (k128K.rdB & 0x7F) | 0x0F), "wait 10", "0E00",
                            w(0xB00, k128K.rdB | 0x8F)};
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.cb.testins = 1;
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x5A; };
    EXPECT_EQ(rec.run(QV_CMD_LOCK), 0);
    EXPECT_EQ(rec.events, (startWrite(k128K, 0x80, "volt 50,0,120") + pullTest + Words{w(0xB00, k128K.pgB), "8580"} +
                           commands(k128K, {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x40}) + Words{"wait 1000000", "0000"}));

    rec.readAnswer = [](std::uint32_t, unsigned n) -> std::uint8_t { return n % 2 ? 0x00 : 0xFF; };  // floating
    for (int code : {QV_CMD_READ, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE, QV_CMD_LOCK}) {
        rec.messages.clear();
        EXPECT_EQ(rec.run(code), QV_NOT_INSERTED) << code;
        EXPECT_EQ(rec.messages, std::vector<std::string>{"\003Chip not connected!"}) << code;
        const Words tail = pullTest + Words{"0000", "prog 0,1", "msg 30 \003Chip not connected!"};
        ASSERT_GE(rec.events.size(), tail.size());
        EXPECT_EQ(Words(rec.events.end() - long(tail.size()), rec.events.end()), tail) << code;
        EXPECT_EQ(rec.countOf("0DAA"), 0u) << "no command reached the socket";
    }
}

TEST(JedecflashWords, CommandCycleOfThe32KRowStrobesPin1AndCe) {
    FlashRecorder rec("jedecflash");
    rec.select(k32K.size, 50, 120, 120);
    rec.run(QV_CMD_LOCK);
    // Routing: the full pwrF when writing with a nonzero vpp.
    EXPECT_EQ(rec.at(0, 6), startWrite(k32K, 0x42, "volt 50,120,120"));
    EXPECT_EQ(rec.at(6, 8), (Words{"0955", "0B70", "01D5", "0155", "0B60", "0DAA", "0B70", "01D5"}));
}

TEST(JedecflashWords, ChangedCommandAddressesReachEveryCommandCycle) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 0);
    rec.setOption("Adr1", 1365);
    rec.setOption("Adr2", 682);
    rec.run(QV_CMD_LOCK);
    EXPECT_EQ(rec.at(6, 48), commands(k128K, {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x40}, 0x555, 0x2AA));
    rec.run(QV_CMD_READ_ID);
    EXPECT_EQ(rec.at(6, 24), commands(k128K, {0xAA, 0x55, 0x90}, 0x555, 0x2AA));
    // Only the low 16 bits of an address option count.
    rec.setOption("Adr1", 0x15555);
    rec.run(QV_CMD_LOCK);
    EXPECT_EQ(rec.at(6, 8), commandCycle(k128K, 0x5555, 0xAA));
}

TEST(JedecflashWords, WriteOneByteWithItsPolls) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.setOption("MaxWT", 3);
    rec.image[0] = 0x12;
    rec.image[1] = 0x80;
    // Byte 0 shows the complement of bit 7 twice, then itself; byte 1 never
    // shows bit 7, so three polls and a failed comparison end the write.
    rec.readAnswer = [](std::uint32_t a, unsigned n) -> std::uint8_t {
        if (a == 0) return n < 2 ? 0x80 : 0x12;
        return 0x00;
    };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 1u);
    EXPECT_EQ(rec.cb.value, 0u);
    const Words byte0 = Words{"8580"} + commands(k128K, {0xAA, 0x55, 0xA0}) + dataWriteCycle(k128K, 0, 0x12) +
                        Words{"8582"} + poll(k128K, 0) + poll(k128K, 0) + poll(k128K, 0) + Words{"8582"} +
                        readCycle(k128K, 0);
    const Words byte1 = Words{"8580"} + commands(k128K, {0xAA, 0x55, 0xA0}) + dataWriteCycle(k128K, 1, 0x80) +
                        Words{"8582"} + poll(k128K, 1) + poll(k128K, 1) + poll(k128K, 1) + Words{"8582"} +
                        readCycle(k128K, 1) + Words{"0000"};
    EXPECT_EQ(rec.events, startWrite(k128K, 0x80, "volt 50,0,120") + byte0 + byte1);
}

// Bytes of 0xFF are never programmed, only read: the data lines in (not
// again while a run of them goes on), the read cycle; a chip byte other than
// 0xFF there fails as a byte that cannot be programmed.
TEST(JedecflashWords, ErasedImageBytesAreReadOnceAndNeverProgrammed) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.setOption("MaxWT", 1);
    rec.image[0] = 0x12;
    rec.image[3] = 0x34;
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t {
        return a == 0 ? 0x12 : a == 3 ? 0x34 : a == 4 ? 0x7E : 0xFF;
    };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, 4u);
    EXPECT_EQ(rec.cb.value, 0x7Eu);
    auto programmed = [](std::uint32_t a, int d) {
        return Words{"8580"} + commands(k128K, {0xAA, 0x55, 0xA0}) + dataWriteCycle(k128K, a, d) + Words{"8582"} +
               poll(k128K, a) + Words{"8582"} + readCycle(k128K, a);
    };
    EXPECT_EQ(rec.events, startWrite(k128K, 0x80, "volt 50,0,120") + programmed(0, 0x12) +
                              Words{"8582"} + readCycle(k128K, 1) + readCycle(k128K, 2) + programmed(3, 0x34) +
                              Words{"8582"} + readCycle(k128K, 4) + Words{"0000"});
}

TEST(JedecflashWords, CyclesCarryTheAddressBitsAboveA15) {
    FlashRecorder rec("jedecflash");
    const Row& r = kRows[3];
    rec.select(r.size, 50, 0, 120);
    rec.setOption("MaxWT", 0);
    // Every byte reads back as written up to 0x30001, which fails; only
    // that byte is recorded.
    const std::uint32_t target = 0x30001;
    rec.image[target] = 0x5A;
    rec.recording = false;
    rec.readAnswer = [&rec, target](std::uint32_t a, unsigned) -> std::uint8_t {
        if (a + 1 == target) rec.recording = true;
        return a == target ? 0x00 : 0xFF;
    };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.cb.adr, target);
    const Words byte = Words{"8580"} + commands(r, {0xAA, 0x55, 0xA0}) + dataWriteCycle(r, target, 0x5A) +
                       Words{"8582", "8582"} + readCycle(r, target) + Words{"0000"};
    ASSERT_GE(rec.events.size(), byte.size());
    EXPECT_EQ(Words(rec.events.end() - long(byte.size()), rec.events.end()), byte);
    EXPECT_EQ(dataWriteCycle(r, target, 0x5A)[2], "0B7F") << "A16 and A17 in bits 0 and 1";

    // A18 in bit 3: the erase polls the last byte of the 512 KB row.
    const Row& big = kRows[4];
    rec.select(big.size, 50, 0, 120);
    rec.setOption("ErTime", 1);
    rec.run(QV_CMD_ERASE);
    EXPECT_EQ(rec.countOf("0B8F"), 1u);
    EXPECT_EQ(rec.countOf("0B3F"), 1u);
}

TEST(JedecflashWords, WriteProgressAfterEachSixtyFourthAndCancel) {
    FlashRecorder rec("jedecflash");
    rec.select(k32K.size, 50, 0, 120);
    rec.setOption("MaxWT", 1);
    rec.cancelAtStep = 2;
    EXPECT_EQ(rec.run(QV_CMD_WRITE), 0);
    std::vector<std::string> progress;
    for (const std::string& e : rec.events)
        if (e.rfind("prog", 0) == 0) progress.push_back(e);
    EXPECT_EQ(progress, (std::vector<std::string>{"prog 511,2", "prog 1023,2", "prog 0,1"}));
    EXPECT_EQ(rec.events[rec.events.size() - 2], "0000");
}

TEST(JedecflashWords, MaxWTDoesNotWrap) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.setOption("MaxWT", 70000); // beyond 16 bits
    rec.image[0] = 0x80;            // bit 7 never shows; a 0xFF byte would only be read, not polled
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x00; };
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.countOf("wait 1"), 70000u);
    rec.setOption("MaxWT", -5);
    EXPECT_EQ(rec.run(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rec.countOf("wait 1"), 0u);
}

TEST(JedecflashWords, EraseCommandsThenPollsOfTheLastByte) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    const std::uint32_t last = k128K.size - 1;
    rec.readAnswer = [last](std::uint32_t a, unsigned n) -> std::uint8_t {
        return a == last && n < 2 ? 0x08 : 0xFF;
    };
    EXPECT_EQ(rec.run(QV_CMD_ERASE), 0);
    const Words erase = Words{"prog 312500,0"} + startWrite(k128K, 0x80, "volt 50,0,120") +
                        commands(k128K, {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x10}) + Words{"8582"} + poll(k128K, last) +
                        poll(k128K, last) + poll(k128K, last) + Words{"0000", "prog 0,1"};
    ASSERT_GT(rec.events.size(), erase.size());
    EXPECT_EQ(Words(rec.events.begin(), rec.events.begin() + std::ptrdiff_t(erase.size())), erase);
    // Then the blank check of the whole chip, which this chip passes.
    EXPECT_EQ(rec.events.back(), "prog 0,1");
}

TEST(JedecflashWords, EraseResultFromTheLastPolledByte) {
    struct Case {
        std::uint8_t status;
        int polls;
        int result;
    };
    // Bit 7 never set within the polls, whatever else the status shows, and no poll at all: not erased.
    // Bit 7 set but a byte that is not FF: the blank check after the wait fails it.
    const Case cases[] = {{0x00, 100, QV_ERASE_FAILED}, {0x40, 100, QV_ERASE_FAILED}, {0x28, 100, QV_ERASE_FAILED},
                          {0x00, 0, QV_ERASE_FAILED}, {0x80, 100, QV_ERASE_FAILED}, {0xFF, 100, 0}};
    for (const Case& c : cases) {
        FlashRecorder rec("jedecflash");
        rec.select(k128K.size, 50, 0, 120);
        rec.setOption("ErTime", c.polls);
        rec.readAnswer = [&c](std::uint32_t, unsigned) { return c.status; };
        EXPECT_EQ(rec.run(QV_CMD_ERASE), c.result) << int(c.status) << " " << c.polls;
        if (!(c.status & 0x80)) EXPECT_EQ(rec.countOf("wait 1"), std::size_t(c.polls));
        EXPECT_EQ(rec.cb.adr, c.status == 0xFF ? rec.cb.adr : c.status & 0x80 ? 0u : k128K.size - 1);
    }
}

TEST(JedecflashWords, EraseWaitStepsEvery2048PollsBelowTheTotalAndStopsOnCancel) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.setOption("ErTime", 3 * 2048 + 100);
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x00; };
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_ERASE_FAILED);
    std::vector<std::string> progress;
    for (const std::string& e : rec.events)
        if (e.rfind("prog", 0) == 0) progress.push_back(e);
    // Total 6244 / 32 = 195; steps at polls 2048, 4096, 6144.
    EXPECT_EQ(progress, (std::vector<std::string>{"prog 195,0", "prog 64,2", "prog 128,2", "prog 192,2", "prog 0,1"}));

    rec.setOption("ErTime", 4096); // total 128: the step at poll 4096 stays one short
    EXPECT_EQ(rec.run(QV_CMD_ERASE), QV_ERASE_FAILED);
    EXPECT_EQ(rec.countOf("prog 127,2"), 1u);
    EXPECT_EQ(rec.countOf("prog 128,2"), 0u);

    rec.setOption("ErTime", 10000000);
    rec.cancelAtStep = 2;
    EXPECT_EQ(rec.run(QV_CMD_ERASE), 0) << "a cancelled erase is no erase error";
    EXPECT_EQ(rec.countOf("wait 1"), 4096u);
    EXPECT_EQ(Words(rec.events.end() - 2, rec.events.end()), (Words{"0000", "prog 0,1"}));
}

TEST(JedecflashWords, ReadIdBySoftwareAndByHighVoltage) {
    FlashRecorder rec("jedecflash");
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0 ? 0x01 : 0xA4; };
    rec.select(k128K.size, 50, 0, 0);
    EXPECT_EQ(rec.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rec.cb.value, 0x00A40001u);
    EXPECT_EQ(rec.events, (Words{"8780", "0B7E", "8580", "volt 50,0,0", "0F80", "wait 100000"} +
                           commands(k128K, {0xAA, 0x55, 0x90}) +
                           Words{"wait 10", "8582", "0B8E", "0900", "0100", "0E00", "0901", "0E00", "0000"}));

    rec.select(k128K.size, 50, 0, 120);
    EXPECT_EQ(rec.run(QV_CMD_READ_ID), 0);
    EXPECT_EQ(rec.cb.value, 0x00A40001u);
    EXPECT_EQ(rec.events, (Words{"8780", "0B7E", "8580", "volt 50,0,120", "0F90", "wait 100000", "8582", "0BCE",
                                 "wait 10", "0900", "0100", "0E00", "0901", "0E00", "0000"}));
}

TEST(JedecflashWords, ReadStartsInModeRAndRestoresLatchB) {
    FlashRecorder rec("jedecflash");
    rec.select(k32K.size, 50, 0, 120);
    rec.cancelAtStep = 1; // the step at address 0
    rec.readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0x5C; };
    EXPECT_EQ(rec.run(QV_CMD_READ), 0);
    EXPECT_EQ(rec.image[0], 0x5C);
    EXPECT_EQ(rec.events, (Words{"8582", "8780", "0B80", "volt 50,0,140", "0F40", "wait 100000", "0900", "0180",
                                 "0B80", "0E00", "0B30", "prog 0,2", "0000", "prog 0,1"}));
}

TEST(JedecflashWords, BlankCheckStopsAtTheFirstOtherByteAndLeavesTheWindow) {
    FlashRecorder rec("jedecflash");
    rec.select(k128K.size, 50, 0, 120);
    rec.readAnswer = [](std::uint32_t a, unsigned) -> std::uint8_t { return a == 0x1234 ? 0xFE : 0xFF; };
    EXPECT_EQ(rec.run(QV_CMD_BLANK), QV_NOT_BLANK);
    EXPECT_EQ(rec.cb.adr, 0x1234u);
    EXPECT_EQ(rec.events.back(), "0000");
    EXPECT_EQ(rec.countOf("prog 0,1"), 0u);
}

} // namespace
} // namespace quorvel::testing
