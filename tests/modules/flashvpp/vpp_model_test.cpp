// The 28-series flash models of the virtual board, driven pin by pin: the
// command register works only with 12 V on Vpp, pulses take when long enough.
#include <gtest/gtest.h>

#include "../jedecflash/flash_pin_driver.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::testing {
namespace {

struct Expected {
    const char* part;
    std::uint32_t size;
    bool pins28;
    std::uint8_t manufacturer, device;
};

const Expected kExpected[] = {
    {"28F256A", 32768, true, 0x89, 0xB9},   {"Am28F256", 32768, true, 0x01, 0xA1},
    {"28F512", 65536, false, 0x89, 0xB8},   {"Am28F512", 65536, false, 0x01, 0x25},
    {"28F010", 131072, false, 0x89, 0xB4},  {"Am28F010", 131072, false, 0x01, 0xA7},
    {"28F020", 262144, false, 0x89, 0xBD},  {"Am28F020", 262144, false, 0x01, 0x2A},
};

FlashPinDriver driverFor(const Expected& e, const sim::ChipFaults& faults = {}) {
    auto chip = sim::makeChipModel(e.part, faults);
    EXPECT_TRUE(chip) << e.part;
    // The 28-pin part writes under /CE alone, with Vpp on its pin 1 (socket 3).
    FlashPinDriver::Package package =
        e.pins28 ? FlashPinDriver::Package{30, 0, 3, 15}
                 : FlashPinDriver::Package{32, 31, 1, FlashPinDriver::addressBitsFor(e.size)};
    return FlashPinDriver(std::move(chip), package);
}

// A part that erases with its first pulse (the typical part needs 100).
sim::ChipFaults erasesInOnePulse() {
    sim::ChipFaults faults;
    faults.erasePasses = 1;
    return faults;
}

// 0x40, address/data, a pulse of `us`, then Vpp off (which ends it).
void program(FlashPinDriver& d, std::uint32_t address, std::uint8_t data, unsigned us = 10) {
    d.vpp(120);
    d.write(0, 0x40);
    d.write(address, data);
    d.advanceUs(us);
    d.vpp(0);
}

// 0x20 0x20, a pulse of `ms`, ended by erase verify at address 0.
void erasePulse(FlashPinDriver& d, unsigned ms = 10) {
    d.vpp(120);
    d.write(0, 0x20);
    d.write(0, 0x20);
    d.advanceUs(ms * 1000ull);
    d.write(0, 0xA0);
    d.vpp(0);
}

class VppPart : public ::testing::TestWithParam<Expected> {};

TEST_P(VppPart, CommandsNeedTwelveVoltsOnVpp) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e);
    d.write(0, 0x40); // Vpp at logic level: read-only
    d.write(e.size - 1, 0x00);
    d.advanceUs(20);
    EXPECT_EQ(d.read(e.size - 1), 0xFF);
    program(d, e.size - 1, 0x5A);
    EXPECT_EQ(d.read(e.size - 1), 0x5A);
    program(d, e.size - 1, 0xF0);
    EXPECT_EQ(d.read(e.size - 1), 0x50) << "a program pulse only clears bits";
}

TEST_P(VppPart, PulsesShorterThanTheDatasheetDoNotTake) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e);
    program(d, 0x10, 0x00, 9);
    EXPECT_EQ(d.read(0x10), 0xFF);
    program(d, 0x10, 0x00, 10);
    EXPECT_EQ(d.read(0x10), 0x00);
    erasePulse(d, 9);
    EXPECT_EQ(d.read(0x10), 0x00);
    erasePulse(d, 10);
    EXPECT_EQ(d.read(0x10), 0xFF);
}

TEST_P(VppPart, EraseVerifyReadsTheArrayWhileVppStaysOn) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e, erasesInOnePulse());
    program(d, 0, 0x00);
    program(d, e.size - 1, 0x00);
    d.vpp(120);
    d.write(0, 0x20);
    d.write(0, 0x20);
    d.advanceUs(10000);
    d.write(0, 0xA0);
    EXPECT_EQ(d.read(0), 0xFF);
    EXPECT_EQ(d.read(e.size - 1), 0xFF);
}

TEST_P(VppPart, IdentifierByCommandAndByTwelveVoltsOnA9) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e);
    program(d, 0, 0x12);
    d.vpp(120);
    d.write(0, 0x90);
    EXPECT_EQ(d.read(0), e.manufacturer);
    EXPECT_EQ(d.read(1), e.device);
    d.write(0, 0xFF);
    EXPECT_EQ(d.read(0), 0x12);
    d.write(0, 0x90);
    d.vpp(0); // without Vpp the register resets to reading the array
    EXPECT_EQ(d.read(0), 0x12);
    d.a9(120);
    EXPECT_EQ(d.read(0), e.manufacturer);
    EXPECT_EQ(d.read(1), e.device);
}

TEST_P(VppPart, StateSurvivesSaving) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e);
    program(d, 3, 0x33);
    FlashPinDriver copy = driverFor(e);
    ASSERT_TRUE(copy.chip().restoreState(d.chip().saveState()));
    EXPECT_EQ(copy.read(3), 0x33);
    EXPECT_FALSE(copy.chip().restoreState({1, 2, 3}));
}

// The sheets' typical chip erase is 1 s: without a fault a part needs 100
// pulses of 10 ms, each erasing the next hundredth from address 0 up.
TEST_P(VppPart, ATypicalPartErasesInAHundredPulsesOfTenMilliseconds) {
    const Expected& e = GetParam();
    FlashPinDriver d = driverFor(e);
    for (std::uint32_t a : {0u, e.size / 2, e.size - 1}) program(d, a, 0x00);
    for (int pulse = 1; pulse <= 99; ++pulse) erasePulse(d);
    EXPECT_EQ(d.read(0), 0xFF);
    EXPECT_EQ(d.read(e.size / 2), 0xFF);
    EXPECT_EQ(d.read(e.size - 1), 0x00) << "99 pulses leave the last hundredth";
    erasePulse(d);
    EXPECT_EQ(d.read(e.size - 1), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(EveryPart, VppPart, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(info.param.part); });

TEST(VppFaults, PartThatErasesHalfPerPulse) {
    sim::ChipFaults faults;
    faults.erasePasses = 2;
    FlashPinDriver d = driverFor(kExpected[4], faults);
    program(d, 0, 0x00);
    program(d, 131071, 0x00);
    erasePulse(d);
    EXPECT_EQ(d.read(0), 0xFF);
    EXPECT_EQ(d.read(65535), 0xFF);
    EXPECT_EQ(d.read(65536), 0xFF);
    EXPECT_EQ(d.read(131071), 0x00);
    erasePulse(d);
    EXPECT_EQ(d.read(131071), 0xFF);
}

TEST(VppFaults, PartThatNeverErases) {
    sim::ChipFaults faults;
    faults.neverErases = true;
    FlashPinDriver d = driverFor(kExpected[2], faults);
    program(d, 7, 0x00);
    for (int pulse = 0; pulse < 5; ++pulse) erasePulse(d);
    EXPECT_EQ(d.read(7), 0x00);
}

TEST(VppFaults, BytesThatNeedMorePulsesAndStuckBits) {
    sim::ChipFaults faults;
    faults.pulsesNeeded = {{5, 2}};
    faults.stuckHigh = {{6, 0x80}};
    FlashPinDriver d = driverFor(kExpected[6], faults);
    program(d, 5, 0x00);
    EXPECT_EQ(d.read(5), 0xFF);
    program(d, 5, 0x00);
    EXPECT_EQ(d.read(5), 0x00);
    program(d, 6, 0x00);
    EXPECT_EQ(d.read(6), 0x80);
}

// 0x40, address/data, a 10 us pulse ended by program verify (0xC0), then the
// byte as program verify reads it, with Vpp still on.
int programAndVerify(FlashPinDriver& d, std::uint32_t address, std::uint8_t data) {
    d.vpp(120);
    d.write(0, 0x40);
    d.write(address, data);
    d.advanceUs(10);
    d.write(0, 0xC0);
    d.advanceUs(6);
    const int verified = d.read(address);
    d.vpp(0);
    return verified;
}

TEST(VppFaults, ProgramVerifyReadsAtTheMarginAndBitsBelowItAreLostAtPowerOff) {
    sim::ChipFaults faults;
    faults.marginPulses = {{0x40, 2}};
    FlashPinDriver d = driverFor(kExpected[4], faults);
    EXPECT_EQ(programAndVerify(d, 0x41, 0x5A), 0x5A) << "no margin fault: verified at once";
    EXPECT_EQ(programAndVerify(d, 0x40, 0x00), 0xFF) << "reads programmed, but not at the margin";
    EXPECT_EQ(d.read(0x40), 0x00) << "a plain read already sees it";
    d.powerOff();
    d.powerOn();
    EXPECT_EQ(d.read(0x40), 0xFF) << "below the margin the bits did not hold";
    EXPECT_EQ(d.read(0x41), 0x5A);

    EXPECT_EQ(programAndVerify(d, 0x40, 0x00), 0xFF);
    EXPECT_EQ(programAndVerify(d, 0x40, 0x00), 0x00) << "the pulse that took and two more";
    d.powerOff();
    d.powerOn();
    EXPECT_EQ(d.read(0x40), 0x00);
}

TEST(VppFaults, EraseWithoutEveryByteAt00hOverErasesThoseBytes) {
    FlashPinDriver d = driverFor(kExpected[2], erasesInOnePulse());
    programAndVerify(d, 0x20, 0x00);
    erasePulse(d); // every byte but 0x20 was still FF
    EXPECT_EQ(d.read(0x21), 0xFF);
    EXPECT_EQ(programAndVerify(d, 0x21, 0x12), 0xFF) << "an over-erased byte no longer programs";
    EXPECT_EQ(programAndVerify(d, 0x20, 0x12), 0x12) << "the byte that was at 00h programs";

    FlashPinDriver fresh = driverFor(kExpected[2], erasesInOnePulse());
    for (std::uint32_t a = 0; a < kExpected[2].size; ++a) ASSERT_EQ(programAndVerify(fresh, a, 0x00), 0x00) << a;
    erasePulse(fresh);
    erasePulse(fresh); // further pulses of the same erase do no harm
    EXPECT_EQ(fresh.read(0x21), 0xFF);
    EXPECT_EQ(programAndVerify(fresh, 0x21, 0x12), 0x12);
    EXPECT_EQ(programAndVerify(fresh, kExpected[2].size - 1, 0x34), 0x34);
}

TEST(VppCatalogue, The28PinPartsSayHowTheBoardWiresThem) {
    for (const auto& entry : sim::chipCatalogue()) {
        if (entry.part == "28F256A" || entry.part == "Am28F256") {
            EXPECT_NE(entry.description.find("Vpp on pin 1"), std::string::npos) << entry.part;
        }
    }
}

} // namespace
} // namespace quorvel::testing
