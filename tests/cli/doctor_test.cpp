// quorvel-cli doctor end to end: a line per check on stdout, its mends on
// indented lines below, each one terminal line, and the exit status of the
// chip commands (0 all passed, 1 a check failed, 2 doctor could not run).
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "quorvel/platform/parport_inventory.h"

namespace {

using quorvel::testing::CliFolder;
using quorvel::testing::CliResult;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    return result;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.rfind(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CliDoctor, TheVirtualBoardPassesAndEachBoardFaultIsItsOwnLine) {
    const struct {
        const char* what;
        const char* from; // a line of the ini init wrote, and what it becomes
        const char* to;
        std::vector<std::string> out;
        int status;
    } cases[] = {
        {"a blank 27C256", "chip=27C256\n", "chip=27C256\n",
         {"OK    Port access: the virtual board ([port] access=sim), no port needed",
          "OK    Board: answers (the driver's port test passed)", "OK    Socket: a 27C256 answers and is blank"},
         0},
        {"an empty socket", "\nchip=27C256\n", "\nchip=none\n",
         {"OK    Port access: the virtual board ([port] access=sim), no port needed",
          "OK    Board: answers (the driver's port test passed)",
          "NOTE  Socket: the 27C256 Blank check finds no chip", "      it says \"EEPROM not connected!\"",
          "      the socket is empty, or the chip sits wrong (pin 1 up, bottom-aligned)"},
         0},
        {"no board", "chip=27C256\n", "chip=27C256\nattached=0\n",
         {"OK    Port access: the virtual board ([port] access=sim), no port needed",
          "FAIL  Board: no answer at all (error FF: every line reads 1)",
          "      the board is not connected, has no power, or port= is not this port",
          "      check the cable and the supply"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CliFolder cli("27C256");
        ASSERT_EQ(cli.init().status, 0);
        cli.folder().write("quorvel.ini", replaced(cli.folder().read("quorvel.ini"), c.from, c.to));
        const CliResult r = cli.run({"doctor"});
        EXPECT_EQ(lines(r.out), c.out) << r.out;
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, "") << "the lines on stdout say it all";
    }
}

TEST(CliDoctor, WithoutASettingsFileItStillChecksTheMachine) {
    CliFolder cli("27C256");
    std::filesystem::remove(cli.path("quorvel.ini"));
    const CliResult r = cli.run({"doctor"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 3], "FAIL  Settings: no quorvel.ini in this folder") << r.out;
    EXPECT_EQ(out[out.size() - 2], "      `quorvel-cli init` writes one for the board on the port,") << r.out;
    EXPECT_EQ(out.back(), "      `quorvel-cli init --virtual 27C256` one for the virtual board") << r.out;
    for (const std::string& line : out) EXPECT_LE(line.size(), 80u) << line;
}

// The machine's own port: on one without a parallel port the first line says
// so and how to find out why.
TEST(CliDoctor, OnAMachineWithoutAPortTheFirstLineSaysSo) {
    if (!quorvel::platform::listParports({}).empty()) GTEST_SKIP() << "this machine has a parallel port";
    CliFolder cli("27C256");
    cli.folder().write("quorvel.ini", replaced(cli.folder().read("quorvel.ini"), "access=sim", "access=ppdev"));
    const CliResult r = cli.run({"doctor"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_FALSE(out.empty()) << r.err;
    EXPECT_EQ(out[0].rfind("FAIL  Parallel port: none", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("dmesg | grep -i parport`"), std::string::npos) << r.out; // sudo unless root
    EXPECT_NE(r.out.find("PCI/PCIe or ExpressCard parallel port card"), std::string::npos) << r.out;
    for (const std::string& line : out) EXPECT_LE(line.size(), 80u) << line;
}

} // namespace
