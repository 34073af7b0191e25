// Each virtual chip's contents persist in the store folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "board_helpers.h"
#include "child_writes.h"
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

TEST_F(BoardStore, ThePowerRecordFollowsTheSuppliesWithTheChipSavedFirst) {
    BoardConfig config;
    config.chip = "27C256";
    config.store = store.path + "/chips";
    config.powerRecord = store.path + "/power";
    VirtualBoard board;
    board.configure(config);
    EXPECT_FALSE(fs::exists(config.powerRecord)) << "nothing before the supplies move";
    latchWrite(board, 0x7, 0x90);  // standby while in standby: no change
    EXPECT_FALSE(fs::exists(config.powerRecord));
    latchWrite(board, 0x7, 0x80);
    std::ifstream on(config.powerRecord);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(on), {}), "on\n");
    latchWrite(board, 0x7, 0x90);
    std::ifstream off(config.powerRecord);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(off), {}), "off\n");
    board.reset();
    latchWrite(board, 0x7, 0x80);  // reset forgets the record with the rest of the configuration
    std::ifstream after(config.powerRecord);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "off\n");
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

// Files may grow to a few KB only: every save of the 64 KB RAM fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

TEST_F(BoardStore, AStoreThatCannotBeWrittenIsToldOnceAndLeavesNothing) {
    auto board = makeBoard();
    ASSERT_TRUE(board->insertPart("TESTRAM"));
    ram(*board).memory()[0] = 0x11;
    ASSERT_TRUE(board->saveChip());
    ram(*board).memory()[0] = 0x22;
    std::string said;
    {
        FileSizeLimit limit(4096);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(board->saveChip());
        latchWrite(*board, 0x7, 0x80); // each power-down tries again
        latchWrite(*board, 0x7, 0x90);
        EXPECT_FALSE(board->saveChip());
        said = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(said, "quorvel: virtual board: cannot save the TESTRAM to " + file() +
                        " (File too large); the next run finds its old contents\n");
    EXPECT_NE(board->saveFailure().find("File too large"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.path + "/chips")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"TESTRAM.bin"});
    EXPECT_EQ(fileBytes(file()).at(0), 0x11) << "the old state is kept";

    // Room again: the next save goes through and the failure is over.
    EXPECT_TRUE(board->saveChip());
    EXPECT_EQ(board->saveFailure(), "");
    EXPECT_EQ(fileBytes(file()).at(0), 0x22);
}

// A chip with a large state, so that a save takes long enough to be caught.
class BigChip final : public ChipModel {
public:
    std::string_view partNumber() const override { return "BIGCHIP"; }
    SocketKind socket() const override { return SocketKind::Dip32; }
    void pinsChanged(const SocketPins&, std::uint64_t) override {}
    int dataOut(const SocketPins&, std::uint64_t) override { return -1; }
    std::vector<std::uint8_t> saveState() const override { return m_state; }
    bool restoreState(const std::vector<std::uint8_t>& state) override {
        m_state = state;
        return true;
    }
    std::vector<std::uint8_t> m_state;
};

TEST_F(BoardStore, KilledInTheMiddleOfASaveTheOldStateIsAllThatIsLeft) {
    const std::string folder = store.path + "/chips";
    fs::create_directories(folder);
    std::ofstream(folder + "/BIGCHIP.bin", std::ios::binary) << "old";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        VirtualBoard board;
        board.setStoreFolder(folder);
        board.insertChip(std::make_unique<BigChip>());  // takes "old" from the store
        static_cast<BigChip*>(board.chip())->m_state = std::vector<std::uint8_t>(64u << 20, 0xA5);
        board.saveChip();
        ::_exit(0);
    }
    ASSERT_TRUE(quorvel::testing::stopChildWhileWriting(child, folder, 64 << 20)) << "the save was never seen";
    const int status = quorvel::testing::endStoppedChild(child, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"BIGCHIP.bin"});
    EXPECT_EQ(fileBytes(folder + "/BIGCHIP.bin"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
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

namespace quorvel::sim::testing {
namespace {

// A production run's next chips: each fresh from the maker whatever the
// store holds, in the order of [board] next=, then parts of chip=; never
// into a powered socket.
TEST(BoardNextPart, FreshPartsInTheListsOrderAndNoneIntoAPoweredSocket) {
    TempFolder store;
    BoardConfig config;
    config.chip = "27C256";
    config.store = store.path + "/chips";
    config.next = {"27C256/stuck=20:01/unstable=30:80", "none", "TESTRAM"};
    VirtualBoard board;
    board.configure(config);
    latchWrite(board, 0x7, 0x80);  // supplies on
    std::string part;
    EXPECT_FALSE(board.insertNextPart(&part));
    ASSERT_NE(board.chip(), nullptr);
    latchWrite(board, 0x7, 0x90);  // standby

    const std::vector<std::string> expected{"27C256", "none", "TESTRAM", "27C256"};
    for (const std::string& want : expected) {
        ASSERT_TRUE(board.insertNextPart(&part));
        EXPECT_EQ(part, want);
        EXPECT_EQ(board.chip() == nullptr, want == "none");
        if (board.chip()) EXPECT_EQ(board.chip()->partNumber(), want);
    }
    std::string parsed;
    ChipFaults faults;
    ASSERT_TRUE(parseNextPart("27C256/stuck=20:01/unstable=30:80/weak=40:5/noerase=1", parsed, faults));
    EXPECT_EQ(parsed, "27C256");
    EXPECT_EQ(faults.stuckHigh.at(0x20), 0x01);
    EXPECT_EQ(faults.unstable.at(0x30), 0x80);
    EXPECT_EQ(faults.pulsesNeeded.at(0x40), 5u);
    EXPECT_TRUE(faults.neverErases);
    for (const char* bad : {"", "/stuck=1:1", "27C256/stuck", "27C256/stuck=1:100", "27C256/unstable=1:0", "27C256/odd=1"})
        EXPECT_FALSE(parseNextPart(bad, parsed, faults)) << bad;
}

TEST(BoardNextPart, AFreshPartIsBlankAndReplacesTheStoredOne) {
    TempFolder store;
    std::vector<std::uint8_t> written(32768, 0x00);
    fs::create_directories(store.path + "/chips");
    std::ofstream(store.path + "/chips/27C256.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    BoardConfig config;
    config.chip = "27C256";
    config.store = store.path + "/chips";
    VirtualBoard board;
    board.configure(config);
    EXPECT_EQ(board.chip()->saveState()[0], 0x00);  // the stored chip
    ASSERT_TRUE(board.insertNextPart());
    const std::vector<std::uint8_t> fresh = board.chip()->saveState();
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 0xFF), 32768);
    ASSERT_TRUE(board.saveChip());
    EXPECT_EQ(fileBytes(store.path + "/chips/27C256.bin"), fresh);
}

}  // namespace
}  // namespace quorvel::sim::testing
