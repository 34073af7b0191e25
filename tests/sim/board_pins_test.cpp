// The board's side of the sockets: supplies, the volts at every pin of both
// sockets, the data lines and what the chip is told, and when.
#include <gtest/gtest.h>

#include <set>

#include "board_helpers.h"
#include "test_ram.h"
#include "voltage_tables.h"

namespace quorvel::sim::testing {
namespace {

std::set<int> highPins(const SocketPins& pins) {
    std::set<int> high;
    for (int pin = 1; pin <= 40; ++pin)
        if (pins.high(pin)) high.insert(pin);
    return high;
}

void powerUp(VirtualBoard& board, std::uint8_t voltageByte) {
    latchWrite(board, 0x7, 0x80); // supplies on (this also clears 0x3, 0xB and 0xF)
    latchWrite(board, 0x3, voltageByte);
}

TEST(BoardSupplies, EveryTableEntryFromItsVoltageByte) {
    using namespace quorvel::drivers;
    VirtualBoard board;
    for (unsigned i = 0; i < 32; ++i) {
        powerUp(board, kVppCodeTable[i]);
        EXPECT_EQ(board.supplies().vpp, kVppTable.entries[i]) << "Vpp index " << i;
    }
    for (unsigned i = 0; i < 4; ++i) {
        powerUp(board, std::uint8_t(i << 4));
        EXPECT_EQ(board.supplies().vcc, kVccTable.entries[i]) << "Vcc index " << i;
    }
    for (unsigned i = 0; i < 2; ++i) {
        powerUp(board, std::uint8_t((i ^ 1) << 6));
        EXPECT_EQ(board.supplies().vid, kVidTable.entries[i]) << "Vid index " << i;
    }
}

TEST(BoardSupplies, StandbyAndPowerOnTurnEverySupplyOff) {
    VirtualBoard board;
    latchWrite(board, 0x3, 0x98);
    EXPECT_EQ(board.supplies().vcc, 0) << "off from power-on until latch 0x7 turns them on";
    powerUp(board, 0x98);
    EXPECT_TRUE(board.suppliesOn());
    EXPECT_EQ(board.supplies().vcc, 50);
    EXPECT_EQ(board.supplies().vid, 140);
    latchWrite(board, 0x7, 0x90);
    const Supplies off = board.supplies();
    EXPECT_EQ(off.vcc + off.vpp + off.vid, 0);
}

struct PinRow {
    unsigned latch;
    std::uint8_t byte;
    std::set<int> high; // pins at logic high, beyond those always high
};

void checkRows(SocketKind kind, const std::vector<PinRow>& rows, const std::set<int>& alwaysHigh) {
    for (const PinRow& row : rows) {
        VirtualBoard board;
        latchWrite(board, 0x5, 0x02); // board data driver off: the data pins show the pulls
        latchWrite(board, row.latch, row.byte);
        std::set<int> expected = row.high;
        expected.insert(alwaysHigh.begin(), alwaysHigh.end());
        EXPECT_EQ(highPins(board.socketPins(kind)), expected)
            << "latch " << std::hex << row.latch << " byte " << unsigned(row.byte);
    }
}

TEST(BoardSocketPins, Dip32LogicPins) {
    const std::set<int> data{13, 14, 15, 17, 18, 19, 20, 21};
    checkRows(SocketKind::Dip32,
              {
                  {0x9, 0x01, {12}}, {0x9, 0x80, {5}}, {0x9, 0xFF, {5, 6, 7, 8, 9, 10, 11, 12}},
                  {0x1, 0x01, {27}}, {0x1, 0x02, {26}}, {0x1, 0x04, {23}}, {0x1, 0x08, {25}},
                  {0x1, 0x10, {4}},  {0x1, 0x20, {28}}, {0x1, 0x40, {29}}, {0x1, 0x80, {3}},
                  {0xB, 0x01, {2}},  {0xB, 0x02, {30}}, {0xB, 0x04, {31}}, {0xB, 0x08, {1}},
                  {0xB, 0x10, {22}}, {0xB, 0x20, {24}}, {0xB, 0x40, {}},   {0xB, 0x80, data},
                  {0xD, 0xFF, {}},   {0x6, 0xFF, {}},   {0x3, 0xFF, {}},
              },
              {});
}

TEST(BoardSocketPins, Dip40LogicPins) {
    const std::set<int> p0{32, 33, 34, 35, 36, 37, 38, 39};
    std::set<int> resetAndPulls = p0;
    resetAndPulls.insert(9);
    checkRows(SocketKind::Dip40,
              {
                  {0x9, 0x01, {1}},  {0x9, 0x80, {8}},  {0x1, 0x01, {21}}, {0x1, 0x20, {26}},
                  {0x1, 0x40, {14}}, {0x1, 0x80, {15}}, {0xB, 0x01, {27}}, {0xB, 0x02, {28}},
                  {0xB, 0x04, {16}}, {0xB, 0x20, {17}}, {0xB, 0x10, {30}}, {0xB, 0x08, {}},
                  {0xB, 0x80, resetAndPulls},
              },
              {31}); // EA/Vpp sits high: internal program memory
}

TEST(BoardSocketPins, BoardDataDriverPutsLatchDOnTheDataPins) {
    VirtualBoard board;
    latchWrite(board, 0x5, 0x00);
    latchWrite(board, 0xD, 0xA5);
    EXPECT_EQ(highPins(board.socketPins(SocketKind::Dip32)), (std::set<int>{13, 15, 19, 21}));
    EXPECT_EQ(board.socketPins(SocketKind::Dip32).boardData, 0xA5);
    EXPECT_EQ(highPins(board.socketPins(SocketKind::Dip40)), (std::set<int>{31, 39, 37, 34, 32}));
    latchWrite(board, 0x5, 0x02); // also clears latch 0xD
    EXPECT_EQ(board.socketPins(SocketKind::Dip32).boardData, -1);
}

TEST(BoardSocketPins, SuppliesReachOnlyRoutedPinsAndHighVoltagesOnlyWhenSwitchedOn) {
    struct Route {
        SocketKind kind;
        std::uint8_t routing;
        int pin;
        Tenths withHighVoltageOn;
        Tenths withHighVoltageOff; // the pin's logic level with latch 0xB = 0
    };
    // Voltage byte 0x98: Vcc 5.0 V, Vpp 12.5 V, Vid 14.0 V.
    const Route routes[] = {
        {SocketKind::Dip32, 0x01, 1, 125, 0},  {SocketKind::Dip32, 0x02, 3, 125, 0},
        {SocketKind::Dip32, 0x04, 24, 125, 0}, {SocketKind::Dip32, 0x08, 25, 125, 0},
        {SocketKind::Dip32, 0x10, 26, 140, 0}, {SocketKind::Dip32, 0x20, 28, 50, 50},
        {SocketKind::Dip32, 0x40, 30, 50, 50}, {SocketKind::Dip32, 0x80, 32, 50, 50},
        {SocketKind::Dip40, 0x01, 31, 125, kLogicHigh}, {SocketKind::Dip40, 0x80, 40, 50, 50},
    };
    for (const Route& r : routes) {
        VirtualBoard board;
        powerUp(board, 0x98);
        latchWrite(board, 0xF, r.routing);
        SocketPins pins = board.socketPins(r.kind);
        EXPECT_EQ(pins.at(r.pin), r.withHighVoltageOff) << "routing " << std::hex << unsigned(r.routing);
        latchWrite(board, 0xB, 0x40);
        pins = board.socketPins(r.kind);
        EXPECT_EQ(pins.at(r.pin), r.withHighVoltageOn) << "routing " << std::hex << unsigned(r.routing);
        for (int pin = 1; pin <= 40; ++pin)
            if (pin != r.pin) {
                EXPECT_LE(pins.at(pin), kLogicHigh) << "pin " << pin << " carries no supply";
            }
    }
    VirtualBoard unpowered;
    latchWrite(unpowered, 0xF, 0x80);
    EXPECT_EQ(unpowered.socketPins(SocketKind::Dip32).at(32), 0) << "supplies are off at power-on";
}

// A byte written into the TESTRAM and read back through position 0xE.
class BoardDataRead : public ::testing::Test {
protected:
    void SetUp() override {
        board.insertChip(std::make_unique<TestRam>());
        ram = static_cast<TestRam*>(board.chip());
        powerUp(board, 0xDF);         // Vcc 5.0 V
        latchWrite(board, 0xF, 0x80); // Vcc to pin 32
    }
    void writeByte(std::uint16_t address, std::uint8_t byte) {
        latchWrite(board, 0x5, 0x00); // board drives the data lines
        latchWrite(board, 0xD, byte);
        latchWrite(board, 0x9, std::uint8_t(address));
        latchWrite(board, 0x1, std::uint8_t(address >> 8));
        latchWrite(board, 0xB, 0x24); // /CE low, /OE high, /WE high
        latchWrite(board, 0xB, 0x20); // /WE low
        latchWrite(board, 0xB, 0x24); // /WE high: written
    }
    void selectForRead(std::uint16_t address, std::uint8_t controlLines) {
        latchWrite(board, 0x5, 0x02); // board driver off
        latchWrite(board, 0x9, std::uint8_t(address));
        latchWrite(board, 0x1, std::uint8_t(address >> 8));
        latchWrite(board, 0xB, controlLines);
    }
    VirtualBoard board;
    TestRam* ram = nullptr;
};

TEST_F(BoardDataRead, PositionEReadsTheChipAndTwoAndAReadFF) {
    writeByte(0x1234, 0x3C);
    EXPECT_EQ(ram->memory()[0x1234], 0x3C);
    selectForRead(0x1234, 0x04); // /CE and /OE low
    EXPECT_EQ(readPosition(board, 0xE), 0x3C);
    EXPECT_EQ(readPosition(board, 0x2), 0xFF);
    EXPECT_EQ(readPosition(board, 0xA), 0xFF);
}

TEST_F(BoardDataRead, UndrivenDataLinesFollowThePullOfLatchBBit7) {
    selectForRead(0x0000, 0xA4); // /OE high: the chip drives nothing; pull-up
    EXPECT_EQ(readPosition(board, 0xE), 0xFF);
    selectForRead(0x0000, 0x24); // pull-down
    EXPECT_EQ(readPosition(board, 0xE), 0x00);
}

TEST_F(BoardDataRead, BoardAndChipDrivingTogetherGiveTheLowBits) {
    writeByte(0x0010, 0xF0);
    latchWrite(board, 0xB, 0x04); // chip outputs on while latch 0x5 still lets the board drive
    latchWrite(board, 0xD, 0x3C);
    EXPECT_EQ(readPosition(board, 0xE), 0x30);
}

TEST_F(BoardDataRead, ChipIsToldEveryPinChangeWithTheClockTime) {
    ClockScope time;
    time.clock.set(1000);
    const std::size_t before = ram->deliveries().size();
    latchWrite(board, 0x9, 0x01);
    ASSERT_EQ(ram->deliveries().size(), before + 1);
    EXPECT_EQ(ram->deliveries().back().nowNs, 1000u);
    EXPECT_TRUE(ram->deliveries().back().pins.high(12));

    time.clock.advance(500);
    latchWrite(board, 0x9, 0x01); // same byte again: no pin changed
    latchWrite(board, 0x6, 0xFF); // test points only
    EXPECT_EQ(ram->deliveries().size(), before + 1);
    latchWrite(board, 0x3, 0xCF); // supplies change: Vcc 4.5 V on pin 32
    ASSERT_EQ(ram->deliveries().size(), before + 2);
    EXPECT_EQ(ram->deliveries().back().nowNs, 1500u);
    EXPECT_EQ(ram->deliveries().back().pins.at(32), 45);

    time.clock.advance(250);
    readPosition(board, 0xE);
    EXPECT_EQ(ram->lastDataOutNs(), 1750u);
}

TEST(BoardSocket, EmptySocketReadsTheBoardSide) {
    VirtualBoard board;
    latchWrite(board, 0x5, 0x02);
    latchWrite(board, 0xB, 0x80);
    EXPECT_EQ(readPosition(board, 0xE), 0xFF);
    latchWrite(board, 0x5, 0x00);
    latchWrite(board, 0xD, 0x5A);
    EXPECT_EQ(readPosition(board, 0xE), 0x5A);
}

// A part for the 40-pin socket that drives P0 with 0x5A while RST is high.
class Dip40Probe final : public ChipModel {
public:
    std::string_view partNumber() const override { return "DIP40PROBE"; }
    SocketKind socket() const override { return SocketKind::Dip40; }
    void pinsChanged(const SocketPins& pins, std::uint64_t) override { last = pins; }
    int dataOut(const SocketPins& pins, std::uint64_t) override { return pins.high(9) ? 0x5A : -1; }
    std::vector<std::uint8_t> saveState() const override { return {}; }
    bool restoreState(const std::vector<std::uint8_t>&) override { return true; }
    SocketPins last;
};

TEST(BoardSocket, FortyPinPartSeesTheFortyPinSocket) {
    VirtualBoard board;
    board.insertChip(std::make_unique<Dip40Probe>());
    auto& probe = *static_cast<Dip40Probe*>(board.chip());
    latchWrite(board, 0x5, 0x02);
    latchWrite(board, 0x9, 0x01);
    EXPECT_EQ(probe.last.kind, SocketKind::Dip40);
    EXPECT_TRUE(probe.last.high(1)) << "P1.0";
    EXPECT_TRUE(probe.last.high(31)) << "EA/Vpp";
    EXPECT_EQ(readPosition(board, 0xE), 0x00) << "RST low: P0 floats, pulled down";
    latchWrite(board, 0xB, 0x80);
    EXPECT_TRUE(probe.last.high(9)) << "RST";
    EXPECT_EQ(readPosition(board, 0xE), 0x5A);
}

TEST(BoardSocket, InsertedChipIsToldThePinsAtOnce) {
    ClockScope time;
    time.clock.set(77);
    VirtualBoard board;
    latchWrite(board, 0x9, 0x80);
    board.insertChip(std::make_unique<TestRam>());
    const auto& deliveries = static_cast<TestRam*>(board.chip())->deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].nowNs, 77u);
    EXPECT_TRUE(deliveries[0].pins.high(5));
    EXPECT_EQ(deliveries[0].pins.kind, SocketKind::Dip32);
}

} // namespace
} // namespace quorvel::sim::testing
