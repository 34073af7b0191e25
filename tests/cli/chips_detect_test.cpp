// quorvel-cli chips (maker and identifier columns, --find) and detect, on
// the virtual board with the staged flashvpp module and a chip list of the
// test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "detect_chip_list.h"

namespace quorvel::testing {
namespace {

const char* const kHeader = "chip            maker              bytes   Vcc   Vpp   Vid id        algorithm";

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::size_t lineCount(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

// A folder set up by init --virtual for `socket`, with the test's chip list
// beside a link to the staged flashvpp module, and lastchip 28F512.
class ChipsAndDetect : public ::testing::Test {
protected:
    void start(const std::string& socket) {
        cli = std::make_unique<CliFolder>(socket);
        ASSERT_EQ(cli->init().status, 0) << cli->init().err;
        std::string ini = cli->folder().read("quorvel.ini");
        const std::string key = "moduledir=";
        const std::size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos) << ini;
        const std::size_t end = ini.find('\n', at);
        const std::string staged = ini.substr(at + key.size(), end - at - key.size());
        ini.replace(at, end - at, key + cli->path("modules"));
        const std::size_t last = ini.find("lastchip=");
        ini.replace(last, ini.find('\n', last) - last, "lastchip=28F512");
        cli->folder().write("quorvel.ini", ini);
        cli->folder().write("modules/FLASHVPP.cfg", kDetectChipList);
        cli->folder().link("modules/flashvpp.so", staged + "/flashvpp.so");
    }
    std::unique_ptr<CliFolder> cli;
};

TEST_F(ChipsAndDetect, ChipsListsMakerAndIdentifier) {
    start("28F010");
    const CliResult r = cli->run({"chips", "-m", "flashvpp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, kHeader)) << r.out;
    EXPECT_TRUE(hasLine(r.out, "28F010          Intel             131072   5.0  12.0  12.0 00B40089  Quick")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "Twin28F010      Test              131072   5.0  12.0  12.0 00A70001  Quick")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "28F020          -                 262144   5.0  12.0  12.0 -         Quick")) << r.out;
    EXPECT_EQ(lineCount(r.out), 7u);
}

// The lines the list cannot take are told on stderr with the file and line;
// the rest is listed and chips succeeds. A list with no row left fails.
TEST_F(ChipsAndDetect, ChipsTellsTheLinesOfTheListItCannotTake) {
    start("28F010");
    const std::string extra = "chip=Broken\nsize 32K\nchip=28f010\nsize=128K\nchip=Fast\nsize=32K\nalguse=7\n";
    cli->folder().write("modules/FLASHVPP.cfg", "quorvel=1\n" + std::string(kDetectChipList) + extra);
    const CliResult r = cli->run({"chips", "-m", "flashvpp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lineCount(r.out), 7u) << r.out;
    const std::string file = cli->path("modules/FLASHVPP.cfg");
    for (const std::string& told : std::vector<std::string>{file + ": 3 chips were left out, 1 line was skipped:",
                                   "line 1: quorvel=1 is not a chip list key",
                                   "line 34, chip Broken: \"size 32K\" on line 35 has no \"=\"",
                                   "line 36, chip 28f010: the name is taken by the row on line 12",
                                   "line 38, chip Fast: alguse=7 names algorithm 7, the list has 1 algdef"})
        EXPECT_NE(r.err.find(told), std::string::npos) << told << "\n" << r.err;

    cli->folder().write("modules/FLASHVPP.cfg", "chip=A\nsize=-1\nchip=B\nid=zz\n");
    const CliResult empty = cli->run({"chips", "-m", "flashvpp"});
    EXPECT_EQ(empty.status, 2) << empty.err;
    EXPECT_NE(empty.err.find("no chip of FLASHVPP could be taken from its chip list"), std::string::npos) << empty.err;
}

TEST_F(ChipsAndDetect, ChipsFindListsTheNamesThatContainTheText) {
    start("28F010");
    struct Case {
        const char* text;
        std::vector<const char*> chips;
    };
    const Case cases[] = {
        {"f01", {"28F010 ", "Am28F010 ", "Twin28F010 "}},
        {"AM28", {"Am28F010 "}},
        {"28f0", {"28F010 ", "Am28F010 ", "Twin28F010 ", "28F020 "}},
        {"512", {"28F512 "}},
    };
    for (const Case& c : cases) {
        const CliResult r = cli->run({"chips", "--find", c.text});
        EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
        ASSERT_EQ(lineCount(r.out), c.chips.size() + 1) << c.text << ":\n" << r.out;
        // Without -m every module is searched, and a column names the module.
        for (const char* chip : c.chips)
            EXPECT_NE(r.out.find("\nFLASHVPP    " + std::string(chip)), std::string::npos) << c.text << ":\n" << r.out;
    }
    CliResult r = cli->run({"chips", "--find", "zz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quorvel-cli: no chip of any module has \"zz\" in its name; nearest: "), std::string::npos)
        << r.err;
    r = cli->run({"chips", "-m", "flashvpp", "--find", "zz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quorvel-cli: no chip of FLASHVPP has \"zz\" in its name; nearest: "), std::string::npos)
        << r.err;
    r = cli->run({"blank", "--find", "f01"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--find goes with chips"), std::string::npos) << r.err;
}

TEST_F(ChipsAndDetect, DetectPrintsTheOneChipWithTheIdentifier) {
    start("28F010"); // selected: 28F512, whose 64 KB row reads the 128 KB part's identifier
    const CliResult r = cli->run({"detect"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "FLASHVPP 28F010\n");
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: ID 00B40089 (Intel)")) << r.err;
    EXPECT_NE(cli->folder().read("quorvel.ini").find("lastchip=28F512"), std::string::npos) << "nothing saved";

    EXPECT_EQ(cli->run({"detect", "--save"}).status, 0);
    EXPECT_NE(cli->folder().read("quorvel.ini").find("lastchip=28F010"), std::string::npos) << "--save keeps the chip";
    const CliResult again = cli->run({"-q", "blank"});
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(ChipsAndDetect, DetectSelectsTheFirstOfRowsThatProgramTheSame) {
    start("Am28F010"); // Am28F010 and Twin28F010: the same rows under two names
    const CliResult r = cli->run({"detect"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "FLASHVPP Am28F010\n");
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: ID 00A70001: Twin28F010 is the same part as Am28F010 for programming"))
        << r.err;
}

TEST_F(ChipsAndDetect, DetectSaysNoneWithExitOne) {
    struct Case {
        const char* socket;
        const char* error;
    };
    const Case cases[] = {
        {"28F020", "quorvel-cli: No chip of FLASHVPP has ID 00BD0089"},
    };
    for (const Case& c : cases) {
        start(c.socket);
        const CliResult r = cli->run({"detect"});
        EXPECT_EQ(r.status, 1) << c.socket;
        EXPECT_EQ(r.out, "") << c.socket;
        EXPECT_TRUE(hasLine(r.err, c.error)) << r.err;
    }
}

}  // namespace
}  // namespace quorvel::testing
