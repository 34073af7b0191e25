// Section "board" of quorvel.ini, the catalogue, and faults reaching the model.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "board_helpers.h"
#include "test_ram.h"

namespace quorvel::sim::testing {
namespace {

BoardConfig parse(const std::map<std::string, std::string>& keys, const std::string& cwd = "/home/ana/bench") {
    return parseBoardConfig(
        [&keys](const std::string& key) {
            const auto it = keys.find(key);
            return it == keys.end() ? std::string() : it->second;
        },
        cwd);
}

TEST(BoardConfigParse, DefaultsAndStoreFolder) {
    const BoardConfig plain = parse({});
    EXPECT_EQ(plain.chip, "");
    EXPECT_EQ(plain.store, "/home/ana/bench/virtual-chips");
    EXPECT_TRUE(plain.attached);
    EXPECT_FALSE(plain.faults.neverErases);
    EXPECT_EQ(plain.faults.erasePasses, 0u) << "the part's own typical count";
    EXPECT_EQ(parse({{"store", "chips"}}).store, "/home/ana/bench/chips");
    EXPECT_EQ(parse({{"store", "/var/chips"}}).store, "/var/chips");
    EXPECT_FALSE(parse({{"attached", "0"}}).attached);
    EXPECT_TRUE(parse({{"attached", "1"}}).attached);
    EXPECT_EQ(parse({{"chip", "27C256"}}).chip, "27C256");
    EXPECT_EQ(plain.powerRecord, "");
    EXPECT_EQ(parse({{"power", "power.txt"}}).powerRecord, "/home/ana/bench/power.txt");
    EXPECT_EQ(parse({{"power", "/run/p"}}).powerRecord, "/run/p");
}

TEST(BoardConfigParse, Faults) {
    const BoardConfig c = parse({{"stuck", "0x10:0x01, 1F0:80"},
                                 {"weak", "20:3,0x21:12"},
                                 {"margin", "30:2"},
                                 {"nopoll", "0x5555, 2AAA"},
                                 {"noerase", "1"},
                                 {"erasepasses", "4"}});
    EXPECT_EQ(c.faults.stuckHigh, (std::map<std::uint32_t, std::uint8_t>{{0x10, 0x01}, {0x1F0, 0x80}}));
    EXPECT_EQ(c.faults.pulsesNeeded, (std::map<std::uint32_t, unsigned>{{0x20, 3}, {0x21, 12}}));
    EXPECT_EQ(c.faults.marginPulses, (std::map<std::uint32_t, unsigned>{{0x30, 2}}));
    EXPECT_EQ(c.faults.noDataPolling, (std::set<std::uint32_t>{0x5555, 0x2AAA}));
    EXPECT_TRUE(c.faults.neverErases);
    EXPECT_EQ(c.faults.erasePasses, 4u);
}

TEST(BoardConfigParse, MalformedItemsAreLeftOutAndTold) {
    ::testing::internal::CaptureStderr();
    const BoardConfig c =
        parse({{"stuck", "10:01,zz:1,12:100,13"}, {"weak", "20:x"}, {"margin", "31"}, {"erasepasses", "0"}, {"noerase", "0"}});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.faults.stuckHigh, (std::map<std::uint32_t, std::uint8_t>{{0x10, 0x01}}));
    EXPECT_TRUE(c.faults.pulsesNeeded.empty());
    EXPECT_TRUE(c.faults.marginPulses.empty());
    EXPECT_EQ(c.faults.erasePasses, 0u);
    EXPECT_FALSE(c.faults.neverErases);
    for (const char* item : {"zz:1", "12:100", "\"13\"", "20:x", "\"31\"", "erasepasses"})
        EXPECT_NE(said.find(item), std::string::npos) << item << " in: " << said;
}

class BoardIni : public ::testing::Test {
protected:
    void writeIni(const std::string& text) { std::ofstream(folder.path + "/quorvel.ini") << text; }
    bool configure() { return board.configureFromIni(folder.path + "/quorvel.ini", folder.path); }
    TempFolder folder;
    VirtualBoard board;
};

TEST_F(BoardIni, ChipStoreAndFaultsFromTheIni) {
    writeIni("[main]\nport=888\n[Board]\nChip=testram\nstuck=5:0F\n");
    ASSERT_TRUE(configure());
    ASSERT_NE(board.chip(), nullptr);
    EXPECT_EQ(board.chip()->partNumber(), "TESTRAM");
    EXPECT_EQ(board.storeFolder(), folder.path + "/virtual-chips");
    auto& ram = *static_cast<TestRam*>(board.chip());
    EXPECT_EQ(ram.faults().stuckHigh.at(5), 0x0F);
    EXPECT_FALSE(board.configuredByCode());
}

TEST_F(BoardIni, EmptySocketUnknownPartAndNoBoard) {
    writeIni("[board]\nchip=none\n");
    configure();
    EXPECT_EQ(board.chip(), nullptr);
    writeIni("[board]\nchip=NOSUCHPART\n");
    ::testing::internal::CaptureStderr();
    configure();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("NOSUCHPART"), std::string::npos);
    EXPECT_EQ(board.chip(), nullptr);
    writeIni("[board]\nattached=0\n");
    configure();
    EXPECT_FALSE(board.attached());
    EXPECT_EQ(board.read(kBase, platform::kPortStatus), 0xFF);
}

TEST_F(BoardIni, ConfigurationByCodeWinsUntilReset) {
    board.setAttached(true);
    writeIni("[board]\nchip=TESTRAM\n");
    EXPECT_FALSE(configure());
    EXPECT_EQ(board.chip(), nullptr);
    board.reset();
    EXPECT_TRUE(configure());
    EXPECT_NE(board.chip(), nullptr);
    EXPECT_TRUE(configure()) << "an ini configuration may be replaced by the next ini";
}

TEST_F(BoardIni, SameSectionAgainKeepsTheChipAndOtherSectionReplacesIt) {
    writeIni("[board]\nchip=TESTRAM\n");
    ASSERT_TRUE(configure());
    ChipModel* first = board.chip();
    static_cast<TestRam*>(first)->memory()[0] = 0x00;
    ASSERT_TRUE(configure());
    EXPECT_EQ(board.chip(), first) << "the same section: the chip stays in its socket";
    writeIni("[board]\nchip=TESTRAM\nstuck=1:1\n");
    ASSERT_TRUE(configure());
    EXPECT_NE(board.chip(), nullptr);
    EXPECT_EQ(static_cast<TestRam*>(board.chip())->faults().stuckHigh.size(), 1u);
    EXPECT_EQ(static_cast<TestRam*>(board.chip())->memory()[0], 0x00) << "saved and loaded again";
}

TEST(ChipCatalogue, LookupWithoutCaseAndNoSecondRegistration) {
    EXPECT_NE(makeChipModel("TestRam"), nullptr);
    EXPECT_EQ(makeChipModel("NOSUCHPART"), nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(registerChipModel({"testram", "again", [](const ChipFaults&) { return nullptr; }}));
    ::testing::internal::GetCapturedStderr();
    int found = 0;
    for (const ChipCatalogueEntry& entry : chipCatalogue()) found += entry.part == kTestRamPart;
    EXPECT_EQ(found, 1);
}

TEST(ChipCatalogue, FaultsReachTheModel) {
    ChipFaults faults;
    faults.stuckHigh[3] = 0x81;
    VirtualBoard board;
    ASSERT_TRUE(board.insertPart("TESTRAM", faults));
    EXPECT_EQ(static_cast<TestRam*>(board.chip())->memory()[3], 0xFF);
    EXPECT_EQ(static_cast<TestRam*>(board.chip())->faults().stuckHigh.at(3), 0x81);
}

} // namespace
} // namespace quorvel::sim::testing
