// Whole files: sections, order, lookups, loading from the module folder and
// bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    for (unsigned n = 1; n <= list.chipCount(); ++n) names.push_back(list.chipAt(n)->name);
    return names;
}

std::vector<std::string> algDefNames(const ChipList& list) {
    std::vector<std::string> names;
    for (unsigned n = 1; n <= list.algDefCount(); ++n) names.push_back(list.algDefAt(n)->name);
    return names;
}

// What loads around lines that cannot be taken (their messages: the table in
// refusal_test.cpp).
TEST(ChipListParse, WhatLoadsAroundBrokenLines) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> chips;
        std::vector<std::string> algdefs;
    } cases[] = {
        {"empty file", "", {}, {}},
        {"only blanks and comments", "\r\n; nothing\n\t\n", {}, {}},
        {"sections in any order", "algdef=X\nchip=A\nalgdef=Y\nchip=B\n", {"A", "B"}, {"X", "Y"}},
        {"blank before = in the first key: that row is skipped", "chip =A\nsize=1K\nchip=B\n", {"B"}, {}},
        {"unknown first key is skipped", "size=32K\nchip=A\n", {"A"}, {}},
        {"garbage line is skipped", "\x01\x02garbage\x7f!!\nchip=A\n", {"A"}, {}},
        {"key without = at the end leaves its row out", "chip=A\nchip=B\nsize", {"A"}, {}},
        {"section key without = at the end", "chip=A\nchip", {"A"}, {}},
        {"a row start without = never adds to the row before", "chip=A\nsize=1K\nchip B\nvpp=125\nchip=C\n",
         {"A", "C"}, {}},
        {"a NUL leaves its row out, the rest loads", std::string("chip=A\nchip=B\0\nchip=C\n", 21), {"A", "C"}, {}},
        {"algdef key without = at the end", "algdef=X\nTpw", {}, {"X"}},
        {"chip and algdef in other case", "CHIP=A\nAlgDef=X\nChIp=B\n", {"A", "B"}, {"X"}},
        {"long key inside a section is skipped",
         "chip=A\n" + std::string(5000, 'k') + "=1\nchip=B\n", {"A", "B"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChipList list;
        list.parse(c.text);
        EXPECT_EQ(chipNames(list), c.chips);
        EXPECT_EQ(algDefNames(list), c.algdefs);
    }
}

TEST(ChipListParse, LookupsCountInFileOrder) {
    ChipList list;
    list.parse("chip=FIRST\nsize=1K\nchip=SECOND\nchip=LAST\nalgdef=X\nalgdef=Y\n");
    ASSERT_EQ(list.chipCount(), 3u);
    EXPECT_EQ(list.chipAt(1)->name, "FIRST");
    EXPECT_EQ(list.chipAt(1)->size, 1024u);
    EXPECT_EQ(list.chipAt(list.chipCount())->name, "LAST");
    EXPECT_EQ(list.chipAt(0), nullptr);
    EXPECT_EQ(list.chipAt(4), nullptr);
    EXPECT_EQ(list.algDefAt(1)->name, "X");
    EXPECT_EQ(list.algDefAt(2)->name, "Y");
    EXPECT_EQ(list.algDefAt(0), nullptr);
    EXPECT_EQ(list.algDefAt(3), nullptr);
    EXPECT_EQ(list.algDefAt(255), nullptr);
    EXPECT_EQ(list.algDefAt(257), nullptr);
    EXPECT_EQ(list.algDefAt(256), &list.moduleDefaults());
}

TEST(ChipListParse, ModuleDefaultsExistWithoutAnyAlgdef) {
    ChipList list;
    list.parse("chip=A\n");
    ASSERT_NE(list.algDefAt(256), nullptr);
    EXPECT_EQ(list.algDefAt(256)->name, "");
    EXPECT_TRUE(list.algDefAt(256)->params.empty());
}

TEST(ChipListParse, AlgdefParameters) {
    ChipList list;
    list.parse(
        "algdef=Fast\nTpw=100\nRetry=25\nVpp=1K\nBig=2m\nneg=-3\nTpw=200\n"
        "ABCDEFGHIJKLMNOPQRS=7\n"
        "algdef=Empty\n"
        "chip=A\n");
    ASSERT_EQ(list.algDefCount(), 2u);
    const AlgDef& fast = *list.algDefAt(1);
    ASSERT_EQ(fast.params.size(), 7u);
    EXPECT_EQ(fast.find("TPW")->value, 200); // the later value of a name given twice
    EXPECT_EQ(fast.find("retry")->value, 25);
    EXPECT_EQ(fast.find("Vpp")->value, 1024);
    EXPECT_EQ(fast.find("Big")->value, 2097152);
    EXPECT_EQ(fast.find("neg")->value, -3);
    EXPECT_EQ(fast.find("ABCDEFGHIJKLMNO")->value, 7); // key cut to 15
    EXPECT_EQ(fast.find("missing"), nullptr);
    EXPECT_TRUE(list.algDefAt(2)->params.empty());
    EXPECT_EQ(list.chipCount(), 1u);
}

TEST(ChipListParse, BadBytesNeverCrash) {
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char pick[] = {'=', '\n', ';', 'c', 'h', 'i', 'p', 'x', 'K', '0', '\0', '\xff', ' '};
        noise.push_back(pick[(seed >> 16) % sizeof pick]);
    }
    for (const std::string& text : {noise, "chip=A\n" + noise, "algdef=X\n" + noise}) {
        ChipList list;
        list.parse(text);
        for (unsigned n = 1; n <= list.chipCount(); ++n) EXPECT_LE(list.chipAt(n)->name.size(), 15u);
    }
}

TEST(ChipListParse, TenMegabyteLine) {
    const std::string line(10 * 1024 * 1024, 'A');
    ChipList list;
    list.parse("chip=" + line + "\nsize=" + line + "\nchip=B\nsize=1K\nalgdef=" + line);
    // A size of no digits is 0: that row is left out, the next one loads.
    ASSERT_EQ(list.chipCount(), 1u);
    EXPECT_EQ(list.chipAt(1)->name, "B");
    EXPECT_EQ(list.chipAt(1)->size, 1024u);
    ASSERT_EQ(list.refused().size(), 1u);
    EXPECT_EQ(list.refused()[0].name, std::string(15, 'A'));
    EXPECT_EQ(list.refused()[0].reason, "size=" + std::string(24, 'A') + "... gives a chip of 0 bytes");
    EXPECT_EQ(list.algDefAt(1)->name, std::string(15, 'A'));
}

struct ChipListLoad : ::testing::Test {
    TempFolder folder;
    ScriptedMessageBoxes boxes;
    ScopedMessageBoxService installed{&boxes};
    ChipList list;
};

TEST_F(ChipListLoad, ReadsTheModulesFileWithoutRegardToCase) {
    folder.write("modules/uveprom.cfg", "chip=27C64\r\nsize=8K\r\n");
    EXPECT_TRUE(list.load(folder.file("modules"), "UVEPROM"));
    ASSERT_EQ(list.chipCount(), 1u);
    EXPECT_EQ(list.chipAt(1)->name, "27C64");
    EXPECT_EQ(list.chipAt(1)->size, 8192u);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ChipListLoad, SecondFileReplacesBothLists) {
    folder.write("m/A.cfg", "chip=A1\nchip=A2\nalgdef=AX\n");
    folder.write("m/B.cfg", "chip=B1\n");
    ASSERT_TRUE(list.load(folder.file("m"), "A"));
    ASSERT_TRUE(list.load(folder.file("m"), "B"));
    EXPECT_EQ(chipNames(list), std::vector<std::string>{"B1"});
    EXPECT_EQ(list.algDefCount(), 0u);
}

TEST_F(ChipListLoad, MissingFileWarnsAndKeepsTheLists) {
    folder.write("m/A.cfg", "chip=A1\nalgdef=AX\n");
    ASSERT_TRUE(list.load(folder.file("m"), "A"));
    EXPECT_FALSE(list.load(folder.file("m"), "NONE"));
    EXPECT_EQ(chipNames(list), std::vector<std::string>{"A1"});
    EXPECT_EQ(algDefNames(list), std::vector<std::string>{"AX"});
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Check ModuleDirectry in *.ini file (" + folder.file("m") + ")"});
}

TEST_F(ChipListLoad, DirectoryInPlaceOfTheFileCountsAsMissing) {
    std::filesystem::create_directories(folder.file("m/TEST.cfg"));
    EXPECT_FALSE(list.load(folder.file("m"), "TEST"));
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(list.chipCount(), 0u);
}

TEST_F(ChipListLoad, MissingModuleFolder) {
    EXPECT_FALSE(list.load(folder.file("nowhere"), "TEST"));
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(ChipListLoad, EmptyFileEmptiesTheLists) {
    folder.write("m/A.cfg", "chip=A1\nalgdef=AX\n");
    folder.write("m/E.cfg", "");
    ASSERT_TRUE(list.load(folder.file("m"), "A"));
    EXPECT_TRUE(list.load(folder.file("m"), "E"));
    EXPECT_EQ(list.chipCount(), 0u);
    EXPECT_EQ(list.algDefCount(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ChipListLoad, RefusedRowsAreToldInOneMessage) {
    std::string text = "chip=OK\nsize=1K\n";
    for (int i = 0; i < 10; ++i) text += "chip=BAD" + std::to_string(i) + "\nsize=-1\n";
    text += "chip=BIG\nsize=4095M\nchip=LAST\nsize=2K\n";
    folder.write("m/R.cfg", text);
    ASSERT_TRUE(list.load(folder.file("m"), "R"));
    EXPECT_EQ(chipNames(list), (std::vector<std::string>{"OK", "LAST"}));
    ASSERT_EQ(boxes.count(), 1u);
    const std::string path = folder.file("m/R.cfg");
    EXPECT_EQ(boxes.texts()[0], path + ": 11 chips were left out:"
                                       "\r\nline 3, chip BAD0: size=-1 is negative"
                                       "\r\nline 5, chip BAD1: size=-1 is negative"
                                       "\r\nline 7, chip BAD2: size=-1 is negative"
                                       "\r\nline 9, chip BAD3: size=-1 is negative"
                                       "\r\nline 11, chip BAD4: size=-1 is negative"
                                       "\r\nline 13, chip BAD5: size=-1 is negative"
                                       "\r\nline 15, chip BAD6: size=-1 is negative"
                                       "\r\nline 17, chip BAD7: size=-1 is negative"
                                       "\r\nand 3 more");
}

TEST_F(ChipListLoad, OneRefusedRow) {
    folder.write("m/R.cfg", "chip=OK\r\nsize=1K\r\n\r\nchip=27C999\r\nsize=99999999999\r\n");
    ASSERT_TRUE(list.load(folder.file("m"), "R"));
    EXPECT_EQ(chipNames(list), std::vector<std::string>{"OK"});
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{folder.file("m/R.cfg") +
                                                      ": 1 chip was left out:\r\nline 4, chip 27C999: "
                                                      "size=99999999999 does not fit in 32 bits"});
}

TEST_F(ChipListLoad, NulAndHighBytesFromAFile) {
    folder.write("m/N.cfg", std::string("\xEF\xBB\xBF" "chip=A\xB5\nsize=1K\n\0chip=B\n", 27));
    ASSERT_TRUE(list.load(folder.file("m"), "N"));
    EXPECT_EQ(chipNames(list), std::vector<std::string>{"A\xB5"});
    EXPECT_EQ(list.chipAt(1)->size, 1024u);
}

} // namespace
