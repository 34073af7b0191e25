// What one chip section yields: the examples of the chip list format.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quorvel/host/chip_list.h"

namespace {

using namespace quorvel::host;

struct ChipCase {
    const char* what;
    std::string text;
    const char* name;
    std::uint32_t size;
    std::uint8_t width;
    std::uint16_t vcc;
    std::uint16_t vpp;
    std::uint16_t vid;
    std::uint8_t wralg;
};

const ChipCase kChipCases[] = {
    {"defaults", "chip=27C64\n", "27C64", 0, 8, 50, 120, 120, 255},
    {"K suffix", "chip=A\nsize=32K\n", "A", 32768, 8, 50, 120, 120, 255},
    {"k suffix", "chip=A\nsize=4k\n", "A", 4096, 8, 50, 120, 120, 255},
    {"M suffix", "chip=A\nsize=1M\n", "A", 1048576, 8, 50, 120, 120, 255},
    {"m suffix", "chip=A\nsize=1m\n", "A", 1048576, 8, 50, 120, 120, 255},
    {"the largest size the board addresses", "chip=A\nsize=0x100000\n", "A", 1048576, 8, 50, 120, 120, 255},
    {"words of 16 bits", "chip=A\nsize=65536x16\n", "A", 131072, 16, 50, 120, 120, 255},
    {"words of 12 bits", "chip=A\nsize=1024x12\n", "A", 2048, 12, 50, 120, 120, 255},
    {"K takes no width", "chip=A\nsize=32Kx16\n", "A", 32768, 8, 50, 120, 120, 255},
    {"hexadecimal size", "chip=A\nsize=0x8000\n", "A", 32768, 8, 50, 120, 120, 255},
    {"octal size", "chip=A\nsize=010\n", "A", 8, 8, 50, 120, 120, 255},
    {"hexadecimal voltage", "chip=A\nvcc=0x32\n", "A", 0, 8, 50, 120, 120, 255},
    {"voltages", "chip=A\nvcc=60\nvpp=125\nvid=0\n", "A", 0, 8, 60, 125, 0, 255},
    {"largest voltage", "chip=A\nvpp=65535\nvid=0xFFFF\n", "A", 0, 8, 50, 65535, 65535, 255},
    {"alguse 2 selects the second algdef", "chip=A\nalguse=2\nalgdef=X\nalgdef=Y\n", "A", 0, 8, 50, 120, 120, 1},
    {"alguse 1", "chip=A\nalguse=1,3\nalgdef=X\n", "A", 0, 8, 50, 120, 120, 0},
    {"keys without regard to case", "CHIP=A\nSize=1K\nVCC=33\nAlgUse=3\nalgdef=X\nalgdef=Y\nalgdef=Z\n", "A",
     1024, 8, 33, 120, 120, 2},
    {"comment line before a key", "chip=A\n; the size\nsize=32K\n", "A", 32768, 8, 50, 120, 120, 255},
    {"comment after the name is part of it", "chip=27C256 ; the big one\n", "27C256 ; the bi", 0, 8, 50, 120, 120, 255},
    {"unknown key changes nothing", "chip=A\nsize=1K\nfoo=3K\n", "A", 1024, 8, 50, 120, 120, 255},
    {"blank before = makes another key", "chip=A\nsize =32K\n", "A", 0, 8, 50, 120, 120, 255},
    {"an empty value leaves the next line its own", "chip=A\nmfr=\nsize=32K\n", "A", 32768, 8, 50, 120, 120, 255},
    {"no final newline", "chip=A\nsize=32K", "A", 32768, 8, 50, 120, 120, 255},
    {"CR LF read as LF", "chip=A\r\nsize=2K\r\n", "A", 2048, 8, 50, 120, 120, 255},
    {"name cut to 15", "chip=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "ABCDEFGHIJKLMNO", 0, 8, 50, 120, 120, 255},
    {"later key wins", "chip=A\nsize=1K\nsize=2K\n", "A", 2048, 8, 50, 120, 120, 255},
    {"token over 1023 characters is cut", "chip=A\nsize=" + std::string(1022, '0') + "17\n", "A", 1, 8, 50, 120, 120, 255},
    {"high bytes in front of a token are skipped", "\xC4\xD6" "chip=\xE9Z\xE9\n", "Z\xE9", 0, 8, 50, 120, 120, 255},
};

TEST(ChipSection, Examples) {
    for (const ChipCase& c : kChipCases) {
        SCOPED_TRACE(c.what);
        ChipList list;
        list.parse(c.text);
        ASSERT_EQ(list.chipCount(), 1u);
        const ChipEntry& chip = *list.chipAt(1);
        EXPECT_EQ(chip.name, c.name);
        EXPECT_EQ(chip.size, c.size);
        EXPECT_EQ(chip.width, c.width);
        EXPECT_EQ(chip.vcc, c.vcc);
        EXPECT_EQ(chip.vpp, c.vpp);
        EXPECT_EQ(chip.vid, c.vid);
        EXPECT_EQ(wralgFor(chip), c.wralg);
    }
}

// A size the board cannot hold, or a number that does not fit, leaves the row
// out with a reason; the rows around it load.
TEST(ChipSection, BadSizesAndVoltagesAreRefused) {
    const struct {
        std::string line;
        const char* reason;
    } cases[] = {
        {"size=0", "size=0 gives a chip of 0 bytes"},
        {"size=0K", "size=0K gives a chip of 0 bytes"},
        {"size=none", "size=none gives a chip of 0 bytes"},
        {"size=1024x0", "size=1024x0 gives a chip of 0 bytes"},
        {"size=-1", "size=-1 is negative"},
        {"size=-32K", "size=-32K is negative"},
        {"size=1048577", "size=1048577 is larger than the board can address (1M)"},
        {"size=2M", "size=2M is larger than the board can address (1M)"},
        {"size=4095M", "size=4095M is larger than the board can address (1M)"},
        {"size=1025K", "size=1025K is larger than the board can address (1M)"},
        {"size=65536x256", "size=65536x256 does not fit in 32 bits"},
        {"size=0xFFFFFFFF", "size=0xFFFFFFFF is larger than the board can address (1M)"},
        {"size=4096M", "size=4096M does not fit in 32 bits"},
        {"size=4194304K", "size=4194304K does not fit in 32 bits"},
        {"size=99999999999", "size=99999999999 does not fit in 32 bits"},
        {"size=0x100000000", "size=0x100000000 does not fit in 32 bits"},
        {"size=1x-8", "size=1x-8 does not fit in 32 bits"},
        {"vcc=-5", "vcc=-5 is negative"},
        {"vpp=65586", "vpp=65586 does not fit in 16 bits"},
        {"vid=99999999999", "vid=99999999999 does not fit in 16 bits"},
        {"size=" + std::string(40, '9'), "size=999999999999999999999999... does not fit in 32 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ChipList list;
        list.parse("chip=GOOD1\nsize=1K\n; a bad row\nchip=BAD\nsize=2K\n" + c.line +
                   "\nvcc=50\nchip=GOOD2\nsize=2K\nalgdef=X\n");
        ASSERT_EQ(list.chipCount(), 2u);
        EXPECT_EQ(list.chipAt(1)->name, "GOOD1");
        EXPECT_EQ(list.chipAt(2)->name, "GOOD2");
        EXPECT_EQ(list.chipAt(2)->size, 2048u);
        EXPECT_EQ(list.algDefCount(), 1u);
        ASSERT_EQ(list.refused().size(), 1u);
        EXPECT_EQ(list.refused()[0].line, 4u);
        EXPECT_EQ(list.refused()[0].name, "BAD");
        EXPECT_EQ(list.refused()[0].reason, c.reason);
    }
}

TEST(ChipSection, AChipWithoutASizeKeyIsKept) {
    ChipList list;
    list.parse("chip=A\nvcc=50\n");
    ASSERT_EQ(list.chipCount(), 1u);
    EXPECT_TRUE(list.refused().empty());
}

TEST(ChipSection, AlgUseListsOneDigitNumbers) {
    const struct {
        const char* value;
        std::array<std::uint8_t, 9> alguse;
    } cases[] = {
        {"1,3", {1, 3}},
        {"2", {2}},
        {"1,2,3,4,5,6,7,8,9,1,2", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"12,3", {12, 0}},      // two places on from "12" is ","
        {"1,", {1}},            // nothing two places on
        {"1;2", {1, 2}},        // any one character separates
        {"258", {2, 8}},        // 258 kept in 8 bits, then "8"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ChipList list;
        // As many algdefs as the largest first number names.
        std::string algdefs;
        for (int n = 0; n < 12; ++n) algdefs += "algdef=A" + std::to_string(n) + "\n";
        list.parse(std::string("chip=A\nalguse=") + c.value + "\n" + algdefs);
        ASSERT_EQ(list.chipCount(), 1u);
        EXPECT_EQ(list.chipAt(1)->alguse, c.alguse);
    }
}

TEST(ChipSection, Manufacturer) {
    ChipList list;
    list.parse("chip=A\nmfr=Advanced Micro Devices\n");
    EXPECT_EQ(list.chipAt(1)->mfr, "Advanced Micro ");
}

} // namespace

namespace {

TEST(ChipSection, Identifier) {
    const struct {
        const char* value;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"008C001E", 0x008C001Eu},
        {"0x00001F51", 0x1F51u},
        {"  0000bf2c\t", 0xBF2Cu},
        {"FFFFFFFF", 0xFFFFFFFFu},
        // Anything else leaves the row out: without its identifier the
        // wrong-chip check would be gone.
        {"123456789", std::nullopt},
        {"0x1F51", std::nullopt},
        {"12G4", std::nullopt},
        {"zz", std::nullopt},
        {"0x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        quorvel::host::ChipList list;
        list.parse(std::string("chip=A\nid=") + c.value + "\nsize=1K\nchip=B\nsize=2K\n");
        ASSERT_EQ(list.chipCount(), c.id ? 2u : 1u);
        if (c.id) {
            EXPECT_EQ(list.chipAt(1)->id, c.id);
            EXPECT_EQ(list.chipAt(1)->size, 1024u);
            EXPECT_TRUE(list.refused().empty());
        } else {
            EXPECT_EQ(list.chipAt(1)->name, "B");
            ASSERT_EQ(list.refused().size(), 1u);
            EXPECT_EQ(list.refused()[0].line, 1u);
            EXPECT_EQ(list.refused()[0].name, "A");
            EXPECT_TRUE(list.refused()[0].rowLeftOut);
            const std::string& reason = list.refused()[0].reason;
            EXPECT_EQ(reason.substr(0, 3), "id=") << reason;
            EXPECT_NE(reason.find(" is not eight hex digits"), std::string::npos) << reason;
        }
    }
    quorvel::host::ChipList none;
    none.parse("chip=A\n");
    EXPECT_FALSE(none.chipAt(1)->id.has_value());
}

TEST(ChipNameContains, AnyPartOfTheNameWithoutRegardToCase) {
    ChipEntry chip;
    chip.name = "Am28F010";
    chip.mfr = "AMD";
    struct Case {
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"", true},          {"Am28F010", true}, {"am28f010", true}, {"F01", true},  {"f01", true},
        {"0", true},         {"m28", true},      {"AMD", false},     {"28F0100", false}, {"Am28F010 ", false},
        {"xAm28F010", false}, {"f1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(chipNameContains(chip, c.text), c.matches) << '"' << c.text << '"';
}

// note= is the rest of its line, semicolons and equals signs included;
// pvcc= a voltage like vcc=; mfr=generic (any case) marks a generic row.
TEST(ChipSection, NoteMakersVccAndGenericRows) {
    ChipList list;
    list.parse("chip=G\nmfr=Generic\nnote=G: 12.5 V only; 21 V = no\nsize=2K\n"
               "chip=A\nmfr=Atmel\npvcc=65\nsize=32K\n"
               "chip=N\nmfr=generics\nsize=2K\n"
               "chip=BAD\npvcc=-1\nsize=2K\n");
    ASSERT_EQ(list.chipCount(), 3u);
    EXPECT_EQ(list.chipAt(1)->note, "G: 12.5 V only; 21 V = no");
    EXPECT_EQ(list.chipAt(1)->pvcc, 0);
    EXPECT_TRUE(isGenericRow(*list.chipAt(1)));
    EXPECT_EQ(list.chipAt(2)->pvcc, 65);
    EXPECT_EQ(list.chipAt(2)->note, "");
    EXPECT_FALSE(isGenericRow(*list.chipAt(2)));
    EXPECT_FALSE(isGenericRow(*list.chipAt(3))) << "only the word generic";
    ASSERT_EQ(list.refused().size(), 1u);
    EXPECT_EQ(list.refused()[0].reason, "pvcc=-1 is negative");
}

}  // namespace
