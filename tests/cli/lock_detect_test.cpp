// Locks that do what they say, a flash erase that checks its result, Detect
// among rows that share an identifier, and chips --find over every module:
// quorvel-cli with the shipped chip lists on the virtual board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder for the AT89C51 with an image programmed into it.
struct LockedAt89 {
    LockedAt89() : cli("AT89C51", true) {
        std::string image(4096, '\xFF');
        for (std::size_t i = 0; i < 64; ++i) image[i] = char(0x10 + i);
        cli.folder().write("a.bin", image);
        cli.folder().write("b.bin", std::string(4096, '\x00'));
    }
    CliFolder cli;
};

TEST(Lock, EachAt89LevelDisablesWhatItSays) {
    struct Case {
        int level;
        const char* told;
        int verifyStatus; // verify a.bin afterwards
        int blankStatus;
        bool blankSaysLocked;
    };
    const Case cases[] = {
        {1, "lock level 1: programming is disabled", 0, 1, false},
        {2, "lock level 2: programming and verify are disabled", 1, 0, true},
        {3, "lock level 3: programming, verify and external execution are disabled", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LockedAt89 at89;
        CliFolder& cli = at89.cli;
        ASSERT_EQ(cli.init().status, 0) << cli.init().err;
        const CliResult written = cli.run({"--yes", "write", "a.bin"});
        ASSERT_EQ(written.status, 0) << written.err;

        const CliResult locked = cli.run({"--yes", "--set", "LockBits=" + std::to_string(c.level), "lock"});
        EXPECT_EQ(locked.status, 0) << locked.err;
        EXPECT_TRUE(has(locked.err, "Lock level " + std::to_string(c.level) + " programs LB1")) << locked.err;
        EXPECT_TRUE(has(locked.err, c.told)) << locked.err;

        EXPECT_EQ(cli.run({"verify", "a.bin"}).status, c.verifyStatus);
        const CliResult blank = cli.run({"blank"});
        EXPECT_EQ(blank.status, c.blankStatus) << blank.err;
        EXPECT_EQ(has(blank.err, "it is blank, or locked at level 2 or 3"), c.blankSaysLocked) << blank.err;
        EXPECT_EQ(has(blank.err, "the chip is blank"), false) << blank.err;

        // Programming is disabled at every level: a byte that needs more 0 bits stays as it was.
        const CliResult rewrite = cli.run({"--yes", "write", "b.bin"});
        EXPECT_EQ(rewrite.status, 1) << rewrite.err;
        EXPECT_TRUE(has(rewrite.err, "the chip may be locked")) << rewrite.err;

        // A chip erase clears the lock bits with the array.
        EXPECT_EQ(cli.run({"--yes", "erase"}).status, 0);
        EXPECT_EQ(cli.run({"--yes", "write", "a.bin"}).status, 0);
    }
}

TEST(Lock, LevelOneLeavesTheOtherBitsAlone) {
    LockedAt89 at89;
    CliFolder& cli = at89.cli;
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    ASSERT_EQ(cli.run({"--yes", "write", "a.bin"}).status, 0);
    ASSERT_EQ(cli.run({"--yes", "--set", "LockBits=1", "lock"}).status, 0);
    // LB2 not set: the code still reads back, so verify and read work.
    EXPECT_EQ(cli.run({"verify", "a.bin"}).status, 0);
    EXPECT_EQ(cli.run({"read", "back.bin"}).status, 0);
    EXPECT_EQ(cli.folder().read("back.bin"), cli.folder().read("a.bin"));
}

TEST(Lock, ALevelTheChipDoesNotHaveIsRefused) {
    LockedAt89 at89;
    CliFolder& cli = at89.cli;
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    ASSERT_EQ(cli.run({"--yes", "write", "a.bin"}).status, 0);
    for (const char* level : {"0", "4"}) {
        const CliResult r = cli.run({"--yes", "--set", std::string("LockBits=") + level, "lock"});
        EXPECT_EQ(r.status, 1) << level;
        EXPECT_TRUE(has(r.err, "is no lock level of this chip (1 to 3); nothing was locked")) << r.err;
    }
    EXPECT_EQ(cli.run({"verify", "a.bin"}).status, 0);
    EXPECT_EQ(cli.run({"--yes", "--set", "LockBits=1", "lock"}).status, 0) << "still lockable";
}

TEST(Lock, AFlashPartWithoutASoftwareLockIsRefusedWithTheReason) {
    CliFolder cli("Am29F040B");
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"--yes", "lock"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-cli: lock: Am29F040B has no lock that JEDECFLASH can set: its chip list row names none "
                     "(no software lock sequence is confirmed from its datasheet)\n");
}

TEST(Erase, AFlashEraseThatLeavesBytesFailsWithTheAddress) {
    CliFolder cli("Am29F040B", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    std::string ini = cli.folder().read("quorvel.ini");
    const std::string board = "[board]\nchip=Am29F040B\n";
    ASSERT_NE(ini.find(board), std::string::npos) << ini;
    ini.replace(ini.find(board), board.size(), board + "erasepasses=3\n");
    cli.folder().write("quorvel.ini", ini);
    // Zeros but for the last 64 KB, so that the polled last byte shows the end of each pass.
    std::string image(524288, '\x00');
    std::fill(image.begin() + 0x70000, image.end(), '\xFF');
    cli.folder().write("zero.bin", image);
    ASSERT_EQ(cli.run({"--yes", "write", "zero.bin"}).status, 0);

    // One erase command clears a third of the array: the blank check after it finds the rest.
    const CliResult first = cli.run({"--yes", "erase"});
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_TRUE(has(first.err, "Erase error: 10D")) << first.err;
    EXPECT_TRUE(has(first.err, "Not erased at 02AAAA")) << first.err;
    // A later erase command of the virtual part finishes the array: the erase then passes.
    ini.replace(ini.find("erasepasses=3\n"), std::string("erasepasses=3\n").size(), "");
    cli.folder().write("quorvel.ini", ini);
    const CliResult again = cli.run({"--yes", "erase"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(has(again.err, "erase: done")) << again.err;
    EXPECT_EQ(cli.run({"blank"}).status, 0);
}

TEST(Detect, RowsThatProgramTheSameSelectTheFirst) {
    CliFolder cli("AT49HF010");
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"detect", "--save"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "JEDECFLASH AT49F010\n");
    EXPECT_TRUE(has(r.err, "ID 0017001F: AT49HF010 is the same part as AT49F010 for programming")) << r.err;
    EXPECT_TRUE(has(cli.folder().read("quorvel.ini"), "lastchip=AT49F010"));
}

TEST(Detect, RowsThatProgramDifferentlyAreListedWithWhatDiffers) {
    CliFolder cli("Am29F040B");
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"detect"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvel-cli: ID 00A40001: 2 chips of JEDECFLASH have it and program differently:\n"
                     "quorvel-cli: Am29F040: algorithm JEDEC 5555/2AAA: MaxWT 1000, Adr1 5555h, Adr2 2AAAh\n"
                     "quorvel-cli: Am29F040B: algorithm AMD 555/2AA: MaxWT 300, Adr1 555h, Adr2 2AAh\n"
                     "quorvel-cli: choose one with -c NAME\n");
}

TEST(ChipsFind, SearchesEveryModuleAndSuggestsTheNearestNames) {
    CliFolder cli("M27C256B");
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    CliResult r = cli.run({"chips", "--find", "29f040"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "module      chip            maker")) << r.out;
    EXPECT_TRUE(has(r.out, "\nJEDECFLASH  Am29F040B       AMD")) << r.out;
    EXPECT_TRUE(has(r.out, "\nJEDECFLASH  M29F040B        ST")) << r.out;

    r = cli.run({"chips", "--find", "89c5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\nMCUPROG     AT89C51 ")) << r.out;

    r = cli.run({"chips", "--find", "AT89C5l"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "no chip of any module has \"AT89C5l\" in its name; nearest: AT89C51 (MCUPROG), "
                           "AT89C52 (MCUPROG)"))
        << r.err;

    r = cli.run({"chips", "-m", "MCUPROG", "--find", "AT89C5l"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "no chip of MCUPROG has \"AT89C5l\" in its name; nearest: AT89C51 (MCUPROG)")) << r.err;
}

}  // namespace
}  // namespace quorvel::testing
