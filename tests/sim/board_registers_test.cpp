// The port side of the virtual board: registers, status feedback, latch
// decoding and the latch clears.
#include <gtest/gtest.h>

#include "board_helpers.h"

namespace quorvel::sim::testing {
namespace {

using platform::kPortControl;
using platform::kPortData;
using platform::kPortExtControl;
using platform::kPortStatus;

constexpr unsigned kWriteCodes[] = {0x1, 0x3, 0x5, 0x6, 0x7, 0x9, 0xB, 0xD, 0xF};
constexpr unsigned kOtherCodes[] = {0x0, 0x2, 0x4, 0x8, 0xA, 0xC, 0xE};

TEST(BoardRegisters, PowerOnState) {
    VirtualBoard board;
    EXPECT_EQ(board.controlRegister(), 0x0C);
    for (unsigned code = 0; code < 16; ++code) EXPECT_EQ(board.latch(code), 0) << code;
    EXPECT_FALSE(board.suppliesOn());
    const Supplies s = board.supplies();
    EXPECT_EQ(s.vcc + s.vpp + s.vid, 0);
}

TEST(BoardRegisters, StatusBit3FollowsControlLowNibbleSix) {
    VirtualBoard board;
    for (unsigned control = 0; control < 0x100; ++control) {
        board.write(kBase, kPortControl, std::uint8_t(control));
        const std::uint8_t expected = (control & 0x0F) == 0x06 ? 0x8F : 0x87;
        ASSERT_EQ(board.read(kBase, kPortStatus), expected) << std::hex << control;
    }
}

TEST(BoardRegisters, NoBoardReadsFFEverywhereAndTakesNothing) {
    VirtualBoard board;
    board.setAttached(false);
    latchWrite(board, 0x9, 0x55);
    for (unsigned control : {0x06u, 0x0Cu, 0x2Eu}) {
        board.write(kBase, kPortControl, std::uint8_t(control));
        for (unsigned offset : {0u, 1u, 2u, 0x402u}) EXPECT_EQ(board.read(kBase, offset), 0xFF) << offset;
    }
    EXPECT_EQ(board.latch(0x9), 0);
    board.setAttached(true);
    EXPECT_EQ(board.controlRegister(), 0x0C) << "writes without a board go nowhere";
}

TEST(BoardRegisters, DataRegisterReadsBackWhileOutputAndPositionsWhileInput) {
    VirtualBoard board;
    board.write(kBase, kPortData, 0x88);
    EXPECT_EQ(board.read(kBase, kPortData), 0x88);
    // Positions 0x2 and 0xA give 0xFF; so does input with nothing selected.
    for (unsigned code : {0x2u, 0xAu, 0x4u, 0xCu, 0x8u}) EXPECT_EQ(readPosition(board, code), 0xFF) << code;
    board.write(kBase, kPortExtControl, 0x35);
    EXPECT_EQ(board.read(kBase, kPortExtControl), 0x35);
}

TEST(BoardRegisters, WriteLatchTakesDataWhenControlLeavesItsCode) {
    for (unsigned code : kWriteCodes) {
        VirtualBoard board;
        board.write(kBase, kPortData, 0x11);
        board.write(kBase, kPortControl, std::uint8_t(0x80 | code)); // the force flag rides along
        board.write(kBase, kPortData, 0x5A);                         // the byte present when the code is left
        EXPECT_EQ(board.latch(code), 0) << "nothing taken while the code is presented";
        board.write(kBase, kPortControl, std::uint8_t(code)); // same code, other high bits: not left
        EXPECT_EQ(board.latch(code), 0);
        board.write(kBase, kPortControl, std::uint8_t(code & 0x0C));
        EXPECT_EQ(board.latch(code), 0x5A) << std::hex << code;
    }
}

TEST(BoardRegisters, NoLatchTakesWithDataLinesAsInputs) {
    for (unsigned code : kWriteCodes) {
        VirtualBoard board;
        board.write(kBase, kPortData, 0x5A);
        board.write(kBase, kPortControl, std::uint8_t(0x20 | code));
        board.write(kBase, kPortControl, std::uint8_t(code & 0x0C));
        EXPECT_EQ(board.latch(code), 0) << std::hex << code;
    }
}

TEST(BoardRegisters, OtherCodesTakeNothing) {
    for (unsigned code : kOtherCodes) {
        VirtualBoard board;
        latchWrite(board, code, 0x5A);
        for (unsigned latch = 0; latch < 16; ++latch) EXPECT_EQ(board.latch(latch), 0) << code << " " << latch;
    }
}

TEST(BoardRegisters, LatchFiveAndSevenClearTheirGroups) {
    struct Case {
        unsigned code;
        std::vector<unsigned> cleared;
    };
    const Case cases[] = {{0x5, {0x1, 0x9, 0xD}}, {0x7, {0x3, 0xB, 0xF}}};
    for (const Case& c : cases) {
        VirtualBoard board;
        latchWrite(board, 0x5, 0xE5); // the group clearers first, so every latch holds its mark
        latchWrite(board, 0x7, 0xE7);
        for (unsigned code : kWriteCodes)
            if (code != 0x5 && code != 0x7) latchWrite(board, code, std::uint8_t(0xE0 | code));
        latchWrite(board, c.code, 0x42);
        for (unsigned code : kWriteCodes) {
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), code) != c.cleared.end();
            const std::uint8_t expected = code == c.code ? 0x42 : cleared ? 0 : std::uint8_t(0xE0 | code);
            EXPECT_EQ(board.latch(code), expected) << "after latch " << c.code << ", latch " << code;
        }
    }
}

TEST(BoardRegisters, PowerOnRestoresRegistersButKeepsTheChip) {
    VirtualBoard board;
    ASSERT_TRUE(board.insertPart("TESTRAM"));
    latchWrite(board, 0x9, 0x12);
    board.write(kBase, kPortControl, 0x2E);
    board.powerOn();
    EXPECT_EQ(board.latch(0x9), 0);
    EXPECT_EQ(board.controlRegister(), 0x0C);
    EXPECT_NE(board.chip(), nullptr);
}

} // namespace
} // namespace quorvel::sim::testing
