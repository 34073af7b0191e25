// The board keeps the socket pins up to date latch by latch. Whatever the
// order of latch writes, the chip must be told exactly when a pin changed,
// and what it is told must equal the pins worked out from scratch.
#include <gtest/gtest.h>

#include <random>

#include "board_helpers.h"
#include "test_ram.h"

namespace quorvel::sim::testing {
namespace {

// Records what it is told; drives nothing.
class PinRecorder final : public ChipModel {
public:
    explicit PinRecorder(SocketKind kind, PinMask watchedPins = kEveryPin) : watched(watchedPins), m_kind(kind) {}
    std::string_view partNumber() const override { return "PINRECORDER"; }
    SocketKind socket() const override { return m_kind; }
    void pinsChanged(const SocketPins& pins, std::uint64_t) override {
        last = pins;
        ++deliveries;
    }
    int dataOut(const SocketPins&, std::uint64_t) override { return -1; }
    PinMask watchedPins() const override { return watched; }
    std::vector<std::uint8_t> saveState() const override { return {}; }
    bool restoreState(const std::vector<std::uint8_t>&) override { return true; }

    SocketPins last;
    unsigned deliveries = 0;
    PinMask watched;

private:
    SocketKind m_kind;
};

bool samePins(const SocketPins& a, const SocketPins& b) {
    return a.kind == b.kind && a.boardData == b.boardData && a.pullUp == b.pullUp && a.volts == b.volts;
}

class BoardPinUpdates : public ::testing::TestWithParam<SocketKind> {};

TEST_P(BoardPinUpdates, ChipIsToldExactlyTheChangesOfARandomLatchStream) {
    const SocketKind kind = GetParam();
    VirtualBoard board;
    board.insertChip(std::make_unique<PinRecorder>(kind));
    auto& recorder = *static_cast<PinRecorder*>(board.chip());
    // Every latch code; the address, data and control latches most often, as
    // in real streams, and the pull and high-voltage bits of 0xB with them.
    static const unsigned kCodes[] = {0x1, 0x9, 0xB, 0xD, 0x1, 0x9, 0xB, 0xD, 0x3, 0x5, 0x6, 0x7, 0xF};
    std::mt19937 random(11);
    SocketPins told = board.socketPins(kind);
    for (int step = 0; step < 20000; ++step) {
        const unsigned code = kCodes[random() % std::size(kCodes)];
        std::uint8_t byte = std::uint8_t(random());
        if (code == 0x7 && (random() % 4) != 0) byte &= std::uint8_t(~0x10); // mostly powered
        if (random() % 3 == 0) byte = board.latch(code);                       // repeats change nothing
        const unsigned before = recorder.deliveries;
        latchWrite(board, code, byte);
        const SocketPins now = board.socketPins(kind);
        const bool changed = !samePins(now, told);
        ASSERT_EQ(recorder.deliveries, before + (changed ? 1u : 0u))
            << "step " << step << " latch " << std::hex << code << " byte " << unsigned(byte);
        if (changed) {
            ASSERT_TRUE(samePins(recorder.last, now))
                << "step " << step << " latch " << std::hex << code << " byte " << unsigned(byte);
            told = now;
        }
    }
}

TEST(BoardWatchedPins, OnlyChangesOfWatchedPinsAreDeliveredAndTheyShowEveryPin) {
    VirtualBoard board;
    constexpr int kCePin = 22; // latch 0xB bit 4
    board.insertChip(std::make_unique<PinRecorder>(SocketKind::Dip32, pinMask(kCePin)));
    auto& recorder = *static_cast<PinRecorder*>(board.chip());
    const unsigned start = recorder.deliveries;

    latchWrite(board, 0x9, 0xFF); // A0-A7: not watched
    latchWrite(board, 0x1, 0x0F);
    latchWrite(board, 0xD, 0x5A); // data pins: not watched
    EXPECT_EQ(recorder.deliveries, start);

    latchWrite(board, 0xB, 0x10); // /CE high: watched
    ASSERT_EQ(recorder.deliveries, start + 1);
    EXPECT_TRUE(recorder.last.high(kCePin));
    EXPECT_TRUE(recorder.last.high(12) && recorder.last.high(5)) << "A0 and A7 as they are now";
    EXPECT_EQ(recorder.last.boardData, 0x5A);

    // A model that starts watching the data pins hears of the driver going off.
    recorder.watched = pinMask(kCePin) | pinMask(13);
    latchWrite(board, 0xB, 0x00);
    ASSERT_EQ(recorder.deliveries, start + 2);
    latchWrite(board, 0x5, 0x02); // data lines in: the pulls (low) instead of 0x5A
    ASSERT_EQ(recorder.deliveries, start + 3);
    EXPECT_EQ(recorder.last.boardData, -1);
}

// The one-call latch write and read must be exactly the register accesses
// they stand for: two boards, one driven each way, stay alike.
TEST(BoardFusedAccess, LatchWriteAndReadThroughEqualTheirRegisterAccesses) {
    VirtualBoard fused, single;
    fused.insertPart(kTestRamPart);
    single.insertPart(kTestRamPart);
    std::mt19937 random(5);
    for (int step = 0; step < 20000; ++step) {
        const std::uint8_t control = std::uint8_t(random());
        const std::uint8_t rest = std::uint8_t(random() & 0x2F);
        if (random() % 2) {
            const std::uint8_t data = std::uint8_t(random());
            fused.writeLatch(kBase, data, control, rest);
            single.write(kBase, platform::kPortData, data);
            single.write(kBase, platform::kPortControl, control);
            single.write(kBase, platform::kPortControl, rest);
        } else {
            const unsigned reads = 1 + random() % 2;
            std::uint8_t expected = 0;
            single.write(kBase, platform::kPortControl, control);
            for (unsigned i = 0; i < reads; ++i) expected = single.read(kBase, platform::kPortData);
            single.write(kBase, platform::kPortControl, rest);
            ASSERT_EQ(fused.readThrough(kBase, control, reads, rest), expected) << "step " << step;
        }
        ASSERT_EQ(fused.controlRegister(), single.controlRegister()) << "step " << step;
        ASSERT_EQ(fused.dataRegister(), single.dataRegister()) << "step " << step;
        for (unsigned code = 0; code < 16; ++code) ASSERT_EQ(fused.latch(code), single.latch(code)) << "step " << step;
    }
    fused.setAttached(false);
    EXPECT_EQ(fused.readThrough(kBase, 0x2E, 1, 0x0C), 0xFF) << "no board: the port reads FF";
}

INSTANTIATE_TEST_SUITE_P(BothSockets, BoardPinUpdates, ::testing::Values(SocketKind::Dip32, SocketKind::Dip40),
                         [](const auto& info) { return info.param == SocketKind::Dip32 ? "Dip32" : "Dip40"; });

} // namespace
} // namespace quorvel::sim::testing
