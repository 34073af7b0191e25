// The AT89C51-family models on their own: pins driven directly, time given
// by hand, as the board would present them.
#include <gtest/gtest.h>

#include <memory>

#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {
namespace {

constexpr int kRst = 9, kPsen = 29, kAleProg = 30, kEaVpp = 31, kVcc = 40;
constexpr int kP26 = 27, kP27 = 28, kP36 = 16, kP37 = 17;
constexpr int kAddressPins[16] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26, 14, 15};

// P2.6, P2.7, P3.6, P3.7 of each mode.
struct ModePins { bool p26, p27, p36, p37; };
constexpr ModePins kWriteCode{false, true, true, true};
constexpr ModePins kReadCode{false, false, true, true};
constexpr ModePins kReadSignature{false, false, false, false};
constexpr ModePins kChipErase{true, false, false, false};
constexpr ModePins kLockBit[3] = {{true, true, true, true}, {true, true, false, false}, {true, false, true, false}};

class Mcu {
public:
    explicit Mcu(std::string_view part, const ChipFaults& faults = {}) : chip(makeChipModel(part, faults)) {
        pins.kind = SocketKind::Dip40;
    }

    void powerUp() {
        set(kVcc, 50);
        set(kRst, kLogicHigh);
        set(kPsen, 0);
        set(kAleProg, kLogicHigh);
        set(kEaVpp, kLogicHigh);
        apply();
    }
    void powerDown() {
        pins.volts.fill(0);
        pins.boardData = -1;
        apply();
    }
    void mode(ModePins m) {
        set(kP26, m.p26 ? kLogicHigh : 0);
        set(kP27, m.p27 ? kLogicHigh : 0);
        set(kP36, m.p36 ? kLogicHigh : 0);
        set(kP37, m.p37 ? kLogicHigh : 0);
        apply();
    }
    void address(std::uint32_t a) {
        for (int bit = 0; bit < 16; ++bit) set(kAddressPins[bit], (a >> bit) & 1 ? kLogicHigh : 0);
        apply();
    }
    void waitUs(std::uint64_t us) { now += us * 1000; }
    int read(std::uint32_t a, ModePins m = kReadCode) {
        pins.boardData = -1;
        mode(m);
        address(a);
        return chip->dataOut(pins, now);
    }
    // A PROG pulse of the given width with Vpp on EA/Vpp, then the wait a module gives.
    void pulse(ModePins m, std::uint32_t a, int data, std::uint64_t widthUs, Tenths vpp = 120,
               std::uint64_t afterUs = 2010) {
        mode(m);
        address(a);
        pins.boardData = data;
        set(kEaVpp, vpp);
        apply();
        set(kAleProg, 0);
        apply();
        waitUs(widthUs);
        set(kAleProg, kLogicHigh);
        apply();
        waitUs(afterUs);
        set(kEaVpp, kLogicHigh);
        apply();
    }
    void program(std::uint32_t a, int data) { pulse(kWriteCode, a, data, 50); }

    std::unique_ptr<ChipModel> chip;
    SocketPins pins;
    std::uint64_t now = 1000;

private:
    void set(int pin, Tenths v) { pins.volts[std::size_t(pin)] = v; }
    void apply() { chip->pinsChanged(pins, now); }
};

TEST(McuModels, CatalogueHoldsTheFortyPinParts) {
    for (const char* part : {"AT89C51", "AT89C52", "AT89C55", "AT89C51RC", "at89c51"}) {
        auto chip = makeChipModel(part);
        ASSERT_NE(chip, nullptr) << part;
        EXPECT_EQ(chip->socket(), SocketKind::Dip40) << part;
    }
}

TEST(McuModels, SignatureBytesAt30To32) {
    struct Case { const char* part; int s0, s1, s2; };
    const Case cases[] = {{"AT89C51", 0x1E, 0x51, 0xFF}, {"AT89C52", 0x1E, 0x52, 0xFF}, {"AT89C55", 0x1E, 0x55, 0xFF}};
    for (const Case& c : cases) {
        Mcu mcu(c.part);
        mcu.powerUp();
        EXPECT_EQ(mcu.read(0x30, kReadSignature), c.s0) << c.part;
        EXPECT_EQ(mcu.read(0x31, kReadSignature), c.s1) << c.part;
        EXPECT_EQ(mcu.read(0x32, kReadSignature), c.s2) << c.part;
        EXPECT_EQ(mcu.read(0x31, kReadCode), 0xFF) << "code, not the signature: " << c.part;
    }
}

TEST(McuModels, OutputsOffWithoutPowerRstOrWithProgLow) {
    Mcu mcu("AT89C51");
    EXPECT_EQ(mcu.read(0), -1) << "no Vcc";
    mcu.powerUp();
    EXPECT_EQ(mcu.read(0), 0xFF);
    mcu.pins.volts[kRst] = 0;
    EXPECT_EQ(mcu.read(0), -1) << "RST low: running, not programming";
    mcu.pins.volts[kRst] = kLogicHigh;
    EXPECT_EQ(mcu.read(0, kWriteCode), -1) << "write mode drives nothing";
}

TEST(McuModels, ProgramPulseClearsBitsAfterTheWriteCycle) {
    Mcu mcu("AT89C51");
    mcu.powerUp();
    mcu.pulse(kWriteCode, 0x123, 0xDA, 50, 120, 10);
    EXPECT_EQ(mcu.read(0x123) & 0x80, 0x00) << "busy: bit 7 reads as the complement of 0xDA's";
    mcu.waitUs(2000);
    EXPECT_EQ(mcu.read(0x123), 0xDA);
    mcu.program(0x123, 0x70); // only clears bits
    EXPECT_EQ(mcu.read(0x123), 0x50);
    EXPECT_EQ(mcu.read(0x122), 0xFF);
    mcu.program(0x0FFF, 0x00);
    EXPECT_EQ(mcu.read(0x0FFF), 0x00);
}

TEST(McuModels, NothingProgramsWithoutTwelveVoltsOrInTheWrongMode) {
    Mcu mcu("AT89C51");
    mcu.powerUp();
    mcu.pulse(kWriteCode, 0x10, 0x00, 50, kLogicHigh); // EA at 5 V
    mcu.pulse(kWriteCode, 0x11, 0x00, 50, 100);        // 10 V
    mcu.pulse(kReadCode, 0x12, 0x00, 50);              // read mode
    EXPECT_EQ(mcu.read(0x10), 0xFF);
    EXPECT_EQ(mcu.read(0x11), 0xFF);
    EXPECT_EQ(mcu.read(0x12), 0xFF);
}

TEST(McuModels, ChipEraseNeedsTenMillisecondsAtTwelveVolts) {
    Mcu mcu("AT89C52");
    mcu.powerUp();
    for (std::uint32_t a : {0u, 0x1000u, 0x1FFFu}) mcu.program(a, 0x00);
    mcu.pulse(kChipErase, 0, 0xFF, 9000);
    EXPECT_EQ(mcu.read(0x1000), 0x00) << "9 ms is too short";
    mcu.pulse(kChipErase, 0, 0xFF, 10000, kLogicHigh);
    EXPECT_EQ(mcu.read(0x1000), 0x00) << "no 12 V";
    mcu.pulse(kChipErase, 0, 0xFF, 10000);
    for (std::uint32_t a : {0u, 0x1000u, 0x1FFFu}) EXPECT_EQ(mcu.read(a), 0xFF) << a;
}

TEST(McuModels, LockBitsDisableProgrammingThenVerifyAndEraseClearsThem) {
    Mcu mcu("AT89C51");
    mcu.powerUp();
    mcu.program(0x40, 0x12);
    mcu.pulse(kLockBit[0], 0, 0xFF, 50);
    mcu.program(0x41, 0x00);
    EXPECT_EQ(mcu.read(0x40), 0x12) << "lock bit 1: still verifies";
    EXPECT_EQ(mcu.read(0x41), 0xFF) << "lock bit 1: no further programming";
    mcu.pulse(kLockBit[1], 0, 0xFF, 50);
    EXPECT_EQ(mcu.read(0x40), 0xFF) << "lock bits 1+2: verify disabled";
    mcu.pulse(kLockBit[2], 0, 0xFF, 50);
    EXPECT_EQ(mcu.read(0x40), 0xFF);
    EXPECT_EQ(mcu.read(0x31, kReadSignature), 0x51) << "the signature stays readable";
    mcu.pulse(kChipErase, 0, 0xFF, 10000);
    mcu.program(0x41, 0x34);
    EXPECT_EQ(mcu.read(0x40), 0xFF);
    EXPECT_EQ(mcu.read(0x41), 0x34) << "erased: unlocked again";
}

TEST(McuModels, StateSurvivesAPowerCycleThroughSaveAndRestore) {
    Mcu mcu("AT89C51");
    mcu.powerUp();
    mcu.program(0x7, 0xA5);
    mcu.pulse(kLockBit[0], 0, 0xFF, 50);
    std::vector<std::uint8_t> state = mcu.chip->saveState();
    Mcu again("AT89C51");
    ASSERT_TRUE(again.chip->restoreState(state));
    again.powerUp();
    EXPECT_EQ(again.read(0x7), 0xA5);
    again.program(0x8, 0x00);
    EXPECT_EQ(again.read(0x8), 0xFF) << "the lock bit came along";
    Mcu bigger("AT89C52");
    EXPECT_FALSE(bigger.chip->restoreState(state)) << "a 4 KB state does not fit an 8 KB part";
}

TEST(McuModels, At89c55HasTwentyKilobytesInAThirtyTwoKilobyteSpace) {
    Mcu mcu("AT89C55");
    mcu.powerUp();
    mcu.program(0x4FFF, 0x11);
    mcu.program(0x5000, 0x22);
    mcu.program(0x7FFF, 0x33);
    EXPECT_EQ(mcu.read(0x4FFF), 0x11);
    EXPECT_EQ(mcu.read(0x5000), 0xFF);
    EXPECT_EQ(mcu.read(0x7FFF), 0xFF);
}

TEST(McuModels, Faults) {
    ChipFaults faults;
    faults.stuckHigh[0x20] = 0x81;
    faults.pulsesNeeded[0x30] = 3;
    Mcu mcu("AT89C51", faults);
    mcu.powerUp();
    mcu.program(0x20, 0x00);
    EXPECT_EQ(mcu.read(0x20), 0x81);
    mcu.program(0x30, 0x00);
    mcu.program(0x30, 0x00);
    EXPECT_EQ(mcu.read(0x30), 0xFF) << "two pulses are not enough";
    mcu.program(0x30, 0x00);
    EXPECT_EQ(mcu.read(0x30), 0x00);

    ChipFaults never;
    never.neverErases = true;
    Mcu stubborn("AT89C51", never);
    stubborn.powerUp();
    stubborn.program(0, 0x00);
    stubborn.pulse(kChipErase, 0, 0xFF, 10000);
    EXPECT_EQ(stubborn.read(0), 0x00);

    ChipFaults slow;
    slow.erasePasses = 2;
    Mcu partial("AT89C51", slow);
    partial.powerUp();
    partial.program(0x0000, 0x00);
    partial.program(0x0FFF, 0x00);
    partial.pulse(kChipErase, 0, 0xFF, 10000);
    EXPECT_EQ(partial.read(0x0000), 0xFF);
    EXPECT_EQ(partial.read(0x0FFF), 0x00) << "half the array per pulse";
    partial.pulse(kChipErase, 0, 0xFF, 10000);
    EXPECT_EQ(partial.read(0x0FFF), 0xFF);
}

} // namespace
} // namespace quorvel::sim
