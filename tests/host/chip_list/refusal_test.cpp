// Every line a chip list cannot take is told with the file, its line and the
// reason, and the rest of the file loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "quorvel/host/cfg_keys.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/platform/message_box.h"
#include "temp_folder.h"

namespace {

using namespace quorvel::host;
using quorvel::platform::ScopedMessageBoxService;
using quorvel::platform::ScriptedMessageBoxes;
using quorvel::testing::TempFolder;

std::vector<std::string> chipNames(const ChipList& list) {
    std::vector<std::string> names;
    for (const ChipEntry& chip : list.chips()) names.push_back(chip.name);
    return names;
}

// Two good rows around the line under test, and two algdefs after them.
std::string listAround(const std::string& lines) {
    return "chip=FIRST\nsize=1K\n" + lines + "\nchip=LAST\nsize=2K\nalguse=2\n"
           "algdef=One\nTpw=100\nalgdef=Two\nNnum=10\n";
}

struct Case {
    const char* what;
    std::string lines;            // from line 3 of the file
    std::string told;             // the message after the file's name
    std::vector<std::string> chips; // what loads
};

const Case kCases[] = {
    {"a line without = between rows", "chip=AT27C256R\nsize=32K\nvpp 130\nid=008C001E",
     ": 1 chip was left out:\r\nline 3, chip AT27C256R: \"vpp 130\" on line 5 has no \"=\"",
     {"FIRST", "LAST"}},
    {"size without =", "chip=BAD\nsize 32K\nvcc=50",
     ": 1 chip was left out:\r\nline 3, chip BAD: \"size 32K\" on line 4 has no \"=\"", {"FIRST", "LAST"}},
    {"a row start without = does not add to the row before", "chip M27C256B\nvpp=125\nid=0020008D",
     ": 1 line was skipped:\r\nline 3: \"chip M27C256B\" has no \"=\": no row starts here; the lines up to the "
     "next row are skipped",
     {"FIRST", "LAST"}},
    {"a blank before the = of chip", "chip =M27C256B\nvpp=125",
     ": 1 line was skipped:\r\nline 3: \"chip =M27C256B\" has a blank before its \"=\": no row starts here; the lines "
     "up to the next row are skipped",
     {"FIRST", "LAST"}},
    {"an = without a key", "chip=MID\nsize=4K\n=5",
     ": 1 chip was left out:\r\nline 3, chip MID: \"=5\" on line 5 has no key before its \"=\"", {"FIRST", "LAST"}},
    {"a key that only looks like a row start", "chip name=M27C256B\nvpp=125",
     ": 1 line was skipped:\r\nline 3: \"chip name=M27C256B\" names no row: no row starts here; the lines up to the "
     "next row are skipped",
     {"FIRST", "LAST"}},
    {"an unknown key is skipped, its row loads", "chip=MID\nsize=4K\nspeed=70ns",
     ": 1 line was skipped:\r\nline 5, chip MID: speed=70ns is not a chip list key (skipped)",
     {"FIRST", "MID", "LAST"}},
    {"an identifier of other than eight hex digits", "chip=MID\nsize=4K\nid=zz",
     ": 1 chip was left out:\r\nline 3, chip MID: id=zz is not eight hex digits", {"FIRST", "LAST"}},
    {"a name already taken: the first row stays", "chip=first\nsize=8K",
     ": 1 chip was left out:\r\nline 3, chip first: the name is taken by the row on line 1", {"FIRST", "LAST"}},
    {"a NUL byte", std::string("chip=MID\nsize=4\0K", 17),
     ": 1 chip was left out:\r\nline 3, chip MID: line 4 holds a NUL byte", {"FIRST", "LAST"}},
    {"an alguse past the algdefs", "chip=MID\nsize=4K\nalguse=9",
     ": 1 chip was left out:\r\nline 3, chip MID: alguse=9 names algorithm 9, the list has 2 algdefs",
     {"FIRST", "LAST"}},
    {"a negative alguse", "chip=MID\nsize=4K\nalguse=-1",
     ": 1 chip was left out:\r\nline 3, chip MID: alguse=-1 names algorithm 255, the list has 2 algdefs",
     {"FIRST", "LAST"}},
    {"two faults, two lines", "chip=MID\nsize=4K\nfoo=1\nchip=BAD\nsize=-1",
     ": 1 chip was left out, 1 line was skipped:\r\nline 5, chip MID: foo=1 is not a chip list key (skipped)"
     "\r\nline 6, chip BAD: size=-1 is negative",
     {"FIRST", "MID", "LAST"}},
};

struct ChipListRefusal : ::testing::Test {
    TempFolder folder;
    ScriptedMessageBoxes boxes;
    ScopedMessageBoxService installed{&boxes};
    ChipList list;

    std::string load(const std::string& text) {
        folder.write("m/UVEPROM.cfg", text);
        EXPECT_TRUE(list.load(folder.file("m"), "UVEPROM"));
        return folder.file("m/UVEPROM.cfg");
    }
};

TEST_F(ChipListRefusal, EachBrokenLineIsToldAndTheRestLoads) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        boxes = {};
        const std::string path = load(listAround(c.lines));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{path + c.told});
        EXPECT_EQ(chipNames(list), c.chips);
        EXPECT_EQ(list.algDefCount(), 2u);
    }
}

TEST_F(ChipListRefusal, UnknownKeyAtTheTop) {
    const std::string path = load("quorvel=2\nchip=A\nsize=1K\nsize=2K\nchip=B\nsize=1K\n");
    EXPECT_EQ(chipNames(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.chipAt(1)->size, 2048u);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{path + ": 1 line was skipped:\r\nline 1: quorvel=2 is not a chip list key"});
}

TEST_F(ChipListRefusal, TheKeysOfEveryShippedRowAreKnown) {
    for (const std::string_view key : {"mfr", "size", "vcc", "vpp", "vid", "alguse", "id", "lock", "pvcc"})
        EXPECT_TRUE(isChipRowKey(key)) << key;
    EXPECT_TRUE(isChipRowKey("VPP"));
    EXPECT_FALSE(isChipRowKey("vpp "));
    EXPECT_FALSE(isChipRowKey("chip"));
}

// Algorithm values beyond their bounds are told; the algdef loads with the
// module's default in their place.
TEST_F(ChipListRefusal, AlgorithmValuesBeyondTheirBounds) {
    const struct {
        std::string line;
        std::string told; // empty: taken
    } cases[] = {
        {"Tpw=50000", ""},
        {"Tpw=50001", "Tpw=50001 is more than 50000 (50 ms, the NMOS 2716's single pulse, the longest a datasheet "
                      "here gives); the module's default is used"},
        {"Tpw=4294967295", "Tpw=4294967295 is more than 50000 (50 ms, the NMOS 2716's single pulse, the longest a "
                           "datasheet here gives); the module's default is used"},
        {"Nnum=25", ""},
        {"Nnum=99999999999", "Nnum=99999999999 is more than 25 (25 pulses, the most a datasheet's flowchart gives); "
                             "the module's default is used"},
        {"Nnum=-1", "Nnum=-1 is negative; the module's default is used"},
        {"Tpw=2M", "Tpw=2M is more than 50000 (50 ms, the NMOS 2716's single pulse, the longest a datasheet here "
                   "gives); the module's default is used"},
        {"Margin=2", "Margin=2 is more than 1 (the margin sequence is on (1) or off (0)); the module's default is "
                     "used"},
        {"Vccp=71", "Vccp=71 is more than 70 (7.0 V, the modules' own limit); the module's default is used"},
        {"Tpw=1000\nNmul=51", "Nmul=51 with Tpw=1000 is an overprogram pulse of more than 50 ms; the module's "
                              "default is used"},
        {"Tpw=1000\nNmul=50", ""},
        {"Private=99999999999", ""}, // a name the table does not know is taken as written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        boxes = {};
        const std::string path = load("chip=A\nsize=1K\nalguse=1\nalgdef=X\n" + c.line + "\nalgdef=Y\n");
        EXPECT_EQ(chipNames(list), std::vector<std::string>{"A"});
        ASSERT_EQ(list.algDefCount(), 2u);
        const AlgDef& x = *list.algDefAt(1);
        const std::string key = c.line.substr(c.line.rfind('\n') + 1, c.line.rfind('=') - c.line.rfind('\n') - 1);
        if (c.told.empty()) {
            EXPECT_EQ(boxes.count(), 0u);
            EXPECT_NE(x.find(key), nullptr);
        } else {
            const unsigned line = 5 + unsigned(std::count(c.line.begin(), c.line.end(), '\n'));
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{path + ": 1 line was skipped:\r\nline " +
                                                              std::to_string(line) + ", algdef X: " + c.told});
            EXPECT_EQ(x.find(key), nullptr);
        }
    }
}

// A module's own row wins over the common one: JEDECFLASH polls its erase
// for up to 64 s, FLASHVPP's ErTime is one erase pulse.
TEST(AlgValueBounds, AModulesOwnRowWins) {
    ASSERT_NE(algValueBound("JEDECFLASH", "ErTime"), nullptr);
    EXPECT_EQ(algValueBound("JEDECFLASH", "ErTime")->max, 64000000);
    EXPECT_EQ(algValueBound("flashvpp", "ertime")->max, 20000);
    EXPECT_EQ(algValueBound("MCUPROG", "Vccp")->max, 65);
    EXPECT_EQ(algValueBound("UVEPROM", "Vccp")->max, 70);
    EXPECT_EQ(algValueBound("UVEPROM", "ErTime"), nullptr);
    EXPECT_EQ(algValueBound("", "Nnum")->max, 25);
    // FLASHVPP's erase pass limit and ERASEPROM's verify Vpp: their modules' only.
    ASSERT_NE(algValueBound("FLASHVPP", "ErNum"), nullptr);
    EXPECT_EQ(algValueBound("FLASHVPP", "ErNum")->max, 1000);
    EXPECT_EQ(algValueBound("JEDECFLASH", "ErNum"), nullptr);
    ASSERT_NE(algValueBound("ERASEPROM", "VfVpp"), nullptr);
    EXPECT_EQ(algValueBound("ERASEPROM", "VfVpp")->max, 140);
}

// Every list the modules ship stays within the bounds and loads whole.
TEST(AlgValueBounds, TheShippedListsLoadWithoutARefusal) {
    for (const char* module : {"UVEPROM", "ERASEPROM", "JEDECFLASH", "FLASHVPP", "MCUPROG", "TEST"}) {
        SCOPED_TRACE(module);
        ScriptedMessageBoxes boxes;
        ScopedMessageBoxService installed{&boxes};
        ChipList list;
        std::string folder = module;
        for (char& c : folder) c = char(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(list.load(QUORVEL_SOURCE_DIR "/modules/" + folder, module));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
    }
}

} // namespace
