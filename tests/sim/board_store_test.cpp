// Each virtual chip's contents persist in the store folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board_helpers.h"
#include "test_ram.h"

namespace quorvel::sim::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BoardStore : public ::testing::Test {
protected:
    std::unique_ptr<VirtualBoard> makeBoard() {
        auto board = std::make_unique<VirtualBoard>();
        board->setStoreFolder(store.path + "/chips");
        return board;
    }
    static TestRam& ram(VirtualBoard& board) { return *static_cast<TestRam*>(board.chip()); }
    std::string file() const { return store.path + "/chips/TESTRAM.bin"; }

    TempFolder store;
};

TEST_F(BoardStore, SavedWhenTheBoardGoesToStandbyAndLoadedAtInsertion) {
    auto board = makeBoard();
    ASSERT_TRUE(board->insertPart("testram"));
    latchWrite(*board, 0x7, 0x80); // supplies on
    ram(*board).memory()[0x100] = 0x42;
    EXPECT_FALSE(fs::exists(file())) << "nothing written before the power-down";
    latchWrite(*board, 0x7, 0x90); // standby
    ASSERT_TRUE(fs::exists(file()));
    const std::vector<std::uint8_t> saved = fileBytes(file());
    ASSERT_EQ(saved.size(), 65536u);
    EXPECT_EQ(saved[0x100], 0x42);
    for (const auto& entry : fs::directory_iterator(store.path + "/chips"))
        EXPECT_EQ(entry.path().filename(), "TESTRAM.bin") << "no temporary file left behind";

    auto next = makeBoard();
    ASSERT_TRUE(next->insertPart("TESTRAM"));
    EXPECT_EQ(ram(*next).memory()[0x100], 0x42);
}

TEST_F(BoardStore, SavedWhenTheBoardIsDestroyedAndWhenTheChipIsRemoved) {
    {
        auto board = makeBoard();
        board->insertPart("TESTRAM");
        ram(*board).memory()[7] = 0x07;
    }
    EXPECT_EQ(fileBytes(file()).at(7), 0x07);

    auto board = makeBoard();
    board->insertPart("TESTRAM");
    ram(*board).memory()[8] = 0x08;
    std::unique_ptr<ChipModel> removed = board->removeChip();
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(board->chip(), nullptr);
    EXPECT_EQ(fileBytes(file()).at(8), 0x08);
}

TEST_F(BoardStore, UntouchedChipWritesNothing) {
    auto board = makeBoard();
    board->insertPart("TESTRAM");
    latchWrite(*board, 0x7, 0x80);
    latchWrite(*board, 0x7, 0x90);
    board = nullptr; // destroyed
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(BoardStore, FileThatDoesNotFitLeavesTheChipAsMade) {
    fs::create_directories(store.path + "/chips");
    std::ofstream(file(), std::ios::binary) << "short";
    auto board = makeBoard();
    ::testing::internal::CaptureStderr();
    board->insertPart("TESTRAM");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("does not fit"), std::string::npos) << said;
    EXPECT_EQ(ram(*board).memory()[0], 0xFF);
}

TEST_F(BoardStore, WriteFailureIsToldAndKeepsTheBoardRunning) {
    std::ofstream(store.path + "/not-a-folder") << "x";
    VirtualBoard board;
    board.setStoreFolder(store.path + "/not-a-folder");
    board.insertPart("TESTRAM");
    ram(board).memory()[0] = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(board.saveChip());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot save"), std::string::npos);
    board.setStoreFolder("");
}

TEST_F(BoardStore, WithoutAStoreFolderNothingPersists) {
    VirtualBoard board;
    board.insertPart("TESTRAM");
    ram(board).memory()[0] = 0;
    EXPECT_TRUE(board.saveChip());
    EXPECT_EQ(board.storeFile("TESTRAM"), "");
}

} // namespace
} // namespace quorvel::sim::testing
