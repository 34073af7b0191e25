// quorvel-cli init: a starter ini that works, never an existing one replaced
// without consent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

TEST(CliInit, VirtualBoardSetUpPointsAtTheStagedPluginsAndWorks) {
    CliFolder cli("28f010", true);  // part names match without regard to case
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const std::string ini = cli.folder().read("quorvel.ini");
    for (const char* line : {"lastmodule=FLASHVPP", "lastchip=28F010", "access=sim", "chip=28F010"})
        EXPECT_NE(ini.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << ini;
    EXPECT_NE(ini.find("/modules\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("/drivers/portlatch.so\n"), std::string::npos) << ini;
    const CliResult id = cli.run({"id"});
    EXPECT_EQ(id.status, 0) << id.err;
    EXPECT_EQ(id.out, "00B40089\n") << id.out;  // 28F010: manufacturer 89, device B4
}

TEST(CliInit, RefusesUnknownPartsAndKeepsAnExistingIniWithoutYes) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    const std::string first = cli.folder().read("quorvel.ini");

    CliResult r = cli.run({"init", "--virtual", "NE555"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the virtual board has no part NE555"), std::string::npos) << r.err;

    r = cli.run({"init", "--virtual", "27C512"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("kept the existing"), std::string::npos) << r.err;
    EXPECT_EQ(cli.folder().read("quorvel.ini"), first);

    r = cli.run({"--yes", "init"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string real = cli.folder().read("quorvel.ini");
    EXPECT_NE(real.find("access=ppdev"), std::string::npos) << real;
    EXPECT_EQ(real.find("[board]"), std::string::npos) << real;
    EXPECT_EQ(real.find("lastchip="), std::string::npos) << real;
    r = cli.run({"modules"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("TEST"), std::string::npos) << r.out;
}

TEST(CliInit, IniElsewhereIsUsedInItsOwnFolder) {
    CliFolder cli("M27C256B", true);
    TempFolder other;
    CliResult r = runProgram(QUORVEL_CLI, other.path(), {"--ini", cli.path("quorvel.ini"), "-q", "read", "here.bin"},
                             {"QUORVEL_CLI_VIRTUAL_CLOCK=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(other.read("here.bin"), std::string(32768, '\xFF'));  // relative to where it was started
}

// Every part a chip list names sets up with init --virtual and identifies
// itself through the CLI: the list, the catalogue and the board agree.
class CliInitEveryPart : public ::testing::TestWithParam<const char*> {};

TEST_P(CliInitEveryPart, InitsAndReadsTheIdentifier) {
    const std::string module = GetParam();
    CliFolder lister("M27C256B", true);
    ASSERT_EQ(lister.init().status, 0) << lister.init().err;
    const CliResult chips = lister.run({"chips", "-m", module});
    ASSERT_EQ(chips.status, 0) << chips.err;
    std::vector<std::string> parts;
    std::size_t at = chips.out.find('\n') + 1;  // past the header line
    while (at < chips.out.size()) {
        const std::size_t end = chips.out.find('\n', at);
        const std::string line = chips.out.substr(at, end - at);
        if (!line.empty()) parts.push_back(line.substr(0, line.find(' ')));
        at = end == std::string::npos ? end : end + 1;
    }
    EXPECT_FALSE(parts.empty()) << chips.out;
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        CliFolder cli(part, true);
        ASSERT_EQ(cli.init().status, 0) << cli.init().err;
        const std::string ini = cli.folder().read("quorvel.ini");
        EXPECT_NE(ini.find("\nlastmodule=" + module + "\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("\nlastchip=" + part + "\n"), std::string::npos) << ini;
        const CliResult id = cli.run({"-q", "id"});
        EXPECT_EQ(id.status, 0) << id.err;
        EXPECT_EQ(id.out.size(), 9u) << id.out;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModule, CliInitEveryPart,
                         ::testing::Values("UVEPROM", "ERASEPROM", "JEDECFLASH", "FLASHVPP", "MCUPROG"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quorvel::testing
