// Each staged module family through quorvel-cli on the virtual board: write
// (with its verify), verify, read, blank, erase, id, and the mismatch report.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli_runner.h"
#include "quorvel/image/image_formats.h"

namespace quorvel::testing {
namespace {

struct Family {
    const char* module;
    const char* part;
    std::uint32_t size;
    bool erasable;
    // Parts that take seconds of real program pulses or erase waits run on
    // the virtual clock; the others on the real one.
    bool virtualClock;
    // A board-row model of a row no shipped list fills (the list has no
    // confirmed part for it): set up by hand instead of init --virtual.
    bool boardRow = false;
    // What id prints: the chip list's id=; nullptr where the list has none.
    const char* id = nullptr;
};

// A sample of each family: makers, sizes, algorithm groups and command
// address styles spread over them.
const Family kFamilies[] = {
    {"UVEPROM", "M27C256B", 32768, false, true, false, "008D0020"},
    {"UVEPROM", "AT27C010", 131072, false, true, false, "0005001E"},
    {"UVEPROM", "27C512", 65536, false, true, false, "003D0020"},
    {"UVEPROM", "AT27C512R", 65536, false, true, false, "000D001E"},
    {"ERASEPROM", "W27E257", 32768, true, true},
    {"ERASEPROM", "W27C512", 65536, true, true, false, "000800DA"},
    {"ERASEPROM", "W27C020", 262144, true, true}, // the erase verified with Vpp at 14 V
    {"ERASEPROM", "W27E040", 524288, true, true},
    {"FLASHVPP", "28F010", 131072, true, true, false, "00B40089"},
    {"FLASHVPP", "Am28F010", 131072, true, true},
    {"FLASHVPP", "CAT28F512", 65536, true, true, false, "00B80031"},
    {"JEDECFLASH", "SST39SF512", 65536, true, true, false, "00B400BF"},
    {"JEDECFLASH", "V29C51000B", 65536, true, true, false, "00A00040"},
    {"JEDECFLASH", "AT49F010", 131072, true, true, false, "0017001F"},
    {"JEDECFLASH", "M29F002T", 262144, true, true, false, "00B00020"},
    {"JEDECFLASH", "W49F002U", 262144, true, true, false, "000B00DA"},
    {"JEDECFLASH", "EN29F002AT", 262144, true, true, false, "0092001C"}, // past the continuation code 7F
    {"MCUPROG", "AT89C51", 4096, true, true, false, "00FF1E51"},
    {"MCUPROG", "AT89C52", 8192, true, true, false, "00FF1E52"},
};

// init --virtual names the part, or for a board-row model a listed one whose
// settings are then pointed at the row model.
const char* initPart(const Family& family) { return family.boardRow ? "M27C256B" : family.part; }
void pointAtBoardRow(CliFolder& cli, const Family& family) {
    if (family.boardRow && cli.init().status == 0) cli.useBoardRow(family.module, family.part);
}

void PrintTo(const Family& family, std::ostream* os) { *os << family.module << " " << family.part; }

std::vector<std::uint8_t> pattern(std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint32_t a = 0; a < size; ++a) bytes[a] = std::uint8_t((a * 7 + (a >> 8) * 13) ^ 0x5A);
    bytes[0] = 0x00;  // every bit programmed somewhere
    return bytes;
}

class CliFamilyTest : public ::testing::TestWithParam<Family> {};

TEST_P(CliFamilyTest, WriteVerifyReadBlankEraseAndIdOnTheVirtualBoard) {
    const Family& family = GetParam();
    CliFolder cli(initPart(family), family.virtualClock);
    pointAtBoardRow(cli, family);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    EXPECT_NE(cli.folder().read("quorvel.ini").find("lastmodule=" + std::string(family.module)), std::string::npos);

    CliResult r = cli.run({"blank"});
    EXPECT_EQ(r.status, 0) << r.err;
    // An 8051 whose lock hides its code reads blank too: that is what it says.
    const bool hides = std::string(family.module) == "MCUPROG";
    EXPECT_NE(r.err.find(hides ? "it is blank, or locked at level 2 or 3" : "the chip is blank"), std::string::npos)
        << r.err;

    r = cli.run({"id"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 9u) << r.out;
    EXPECT_EQ(r.out.find_first_not_of("0123456789ABCDEF"), 8u) << r.out;
    EXPECT_NE(r.err.find("ID: " + r.out.substr(0, 8)), std::string::npos) << r.err;
    if (family.id) {
        EXPECT_EQ(r.out, std::string(family.id) + "\n");
    }

    // The image as Intel HEX written by srec_cat, so that the reader meets a file we did not make.
    const auto image = pattern(family.size);
    const std::string raw = cli.folder().write("image.bin", std::string(image.begin(), image.end()));
    ASSERT_EQ(std::system(("'" QUORVEL_SREC_CAT "' " + shellQuote(raw) + " -binary -o " +
                           shellQuote(cli.path("image.hex")) + " -intel")
                              .c_str()),
              0);
    r = cli.run({"--yes", "write", "image.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Writing ..."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("verified: the chip holds"), std::string::npos) << r.err;  // verify after write

    r = cli.run({"verify", "image.bin"});
    EXPECT_EQ(r.status, 0) << r.err;

    r = cli.run({"-q", "read", "back.s19"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // -q: no progress, no status
    const image::LoadResult back = image::loadImage(cli.path("back.s19"), family.size, 0xFF);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.format, image::ImageFormat::SRecord);
    EXPECT_EQ(back.bytes, image);

    r = cli.run({"blank"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Chip not blanked at 000000"), std::string::npos) << r.err;

    if (family.erasable) {
        // No terminal and no --yes: the chip stays as it is.
        r = cli.run({"erase"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("erase: not confirmed, the chip is left as it is"), std::string::npos) << r.err;
        EXPECT_EQ(cli.run({"verify", "image.bin"}).status, 0);
    }
    r = cli.run({"--yes", "erase"});
    if (family.erasable) {
        EXPECT_EQ(r.status, 0) << r.err;
        r = cli.run({"blank"});
        EXPECT_EQ(r.status, 0) << r.err;
        r = cli.run({"--yes", "write", "image.bin"});  // the erased chip takes a write again
        EXPECT_EQ(r.status, 0) << r.err;
    } else {
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string(family.module) + " cannot erase"), std::string::npos) << r.err;
    }
}

TEST_P(CliFamilyTest, VerifyReportsTheCountAndTheFirstDifferencesWithBothBytes) {
    const Family& family = GetParam();
    CliFolder cli(initPart(family), family.virtualClock);
    pointAtBoardRow(cli, family);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    // The chip is blank (FF); the file differs at three places.
    std::vector<std::uint8_t> file(family.size, 0xFF);
    file[0x10] = 0x12;
    file[0x11] = 0x00;
    file[family.size - 1] = 0xA5;
    cli.folder().write("three.bin", std::string(file.begin(), file.end()));
    CliResult r = cli.run({"verify", "three.bin"});
    EXPECT_EQ(r.status, 1) << r.err;
    char last[64];
    std::snprintf(last, sizeof last, "  %08X  A5    FF\n", family.size - 1);
    EXPECT_EQ(r.out, "3 bytes differ:\n"
                     "  address   file  chip\n"
                     "  00000010  12    FF\n"
                     "  00000011  00    FF\n" +
                         std::string(last));
    EXPECT_NE(r.err.find("verify: the chip differs from"), std::string::npos) << r.err;

    // More differences than the report shows: the count, then the first sixteen.
    std::vector<std::uint8_t> many(family.size, 0x00);
    cli.folder().write("zeros.bin", std::string(many.begin(), many.end()));
    r = cli.run({"-q", "verify", "zeros.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind(std::to_string(family.size) + " bytes differ; the first 16:\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  0000000F  00    FF\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  00000010  00    FF\n"), std::string::npos) << r.out;
}

// The Winbond parts the eraseprom module programs, one line each: maker
// voltages (12 V program), vid and id only for the W27C512 (DA 08), and the
// group that verifies the erase with Vpp at 14 V for the W27C020/W27E020.
TEST(CliEraseprom, ChipsListsTheWinbondParts) {
    CliFolder cli("W27C512");
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"chips", "-m", "ERASEPROM"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string want =
        "chip            maker              bytes   Vcc   Vpp   Vid id        algorithm\n"
        "W27C257         Winbond            32768   5.0  12.0   0.0 -         Standard 100us\n"
        "W27E257         Winbond            32768   5.0  12.0   0.0 -         Standard 100us\n"
        "W27C512         Winbond            65536   5.0  12.0  12.0 000800DA  Standard 100us\n"
        "W27E512         Winbond            65536   5.0  12.0   0.0 -         Standard 100us\n"
        "W27C010         Winbond           131072   5.0  12.0   0.0 -         Standard 100us\n"
        "W27C020         Winbond           262144   5.0  12.0   0.0 -         100us Vpp vfy\n"
        "W27E020         Winbond           262144   5.0  12.0   0.0 -         100us Vpp vfy\n"
        "W27E040         Winbond           524288   5.0  12.0   0.0 -         Standard 100us\n";
    EXPECT_EQ(r.out, want);
}

INSTANTIATE_TEST_SUITE_P(Families, CliFamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.module) + "_" + info.param.part;
                         });

}  // namespace
}  // namespace quorvel::testing
