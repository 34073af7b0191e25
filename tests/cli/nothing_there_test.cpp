// The settings file the user names is the one every part reads (the driver
// and the virtual board too), a byte-order mark in it hides nothing, and
// commands with nothing to talk to say so instead of succeeding.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

std::string withLine(const std::string& ini, const std::string& from, const std::string& to) {
    return std::regex_replace(ini, std::regex("\n" + from + "\n"), "\n" + to + "\n");
}

// other.ini puts a 27C256 on the virtual board; ./quorvel.ini names the real
// port and an empty socket. --ini other.ini binds the virtual board of
// other.ini, and without it ./quorvel.ini holds.
TEST(CliIni, TheNamedFileIsTheOneTheDriverAndTheVirtualBoardRead) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const std::string ini = cli.folder().read("quorvel.ini");
    cli.folder().write("other.ini", ini);
    cli.folder().write("quorvel.ini", withLine(withLine(ini, "access=sim", "access=ppdev"), "chip=27C256", "chip=none"));

    const CliResult named = cli.run({"--ini", "other.ini", "id"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "008C001E\n") << named.err;
    EXPECT_EQ(named.err.find("note:"), std::string::npos) << named.err;
    EXPECT_EQ(named.err.find("Hardware error"), std::string::npos) << named.err;

    // Only [board] differs: the socket of other.ini's board is the one read.
    cli.folder().write("quorvel.ini", withLine(ini, "chip=27C256", "chip=none"));
    EXPECT_EQ(cli.run({"--ini", "other.ini", "id"}).out, "008C001E\n");
    const CliResult own = cli.run({"id"});
    EXPECT_EQ(own.status, 1) << own.err;
    EXPECT_EQ(own.out, "");
}

// An editor's UTF-8 byte-order mark before the first section hid it: the
// modules were gone and the CLI advised replacing the file.
TEST(CliIni, AByteOrderMarkKeepsTheFirstSection) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    std::string ini = cli.folder().read("quorvel.ini");
    ini = ini.substr(ini.find("\n[") + 1); // the first line is a section now
    ASSERT_EQ(ini.rfind("[modules]", 0), 0u) << ini;
    cli.folder().write("quorvel.ini", "\xEF\xBB\xBF" + ini);
    const CliResult r = cli.run({"--save", "id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "008C001E\n") << r.err;
    const std::string saved = cli.folder().read("quorvel.ini");
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[modules]\n", 0), 0u) << saved;
    EXPECT_EQ(cli.run({"id"}).status, 0);
}

// An empty socket reads all ones (00FF00FF): Read ID is no success then.
TEST(CliNothingThere, IdWithNoChipAnswering) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("quorvel.ini", withLine(cli.folder().read("quorvel.ini"), "chip=27C256", "chip=none"));
    const CliResult r = cli.run({"id"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: No chip answers in the socket: the ID reads 00FF00FF (the socket is "
                               "empty, or it holds another part than 27C256)"))
        << r.err;
}

// A port that cannot be reached: the board test does not run, and no
// failing command sends the user to it.
TEST(CliNothingThere, NoPortRunsNoBoardTest) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("quorvel.ini", withLine(cli.folder().read("quorvel.ini"), "access=sim", "access=nowhere"));
    const CliResult test = cli.run({"-m", "TEST", "-c", "Walking one", "test"});
    EXPECT_EQ(test.status, 2) << test.err;
    EXPECT_NE(test.err.find("quorvel-cli: the board test did not run: Port access: [port] access=nowhere"),
              std::string::npos)
        << test.err;
    EXPECT_EQ(test.err.find("Testing ..."), std::string::npos) << test.err;

    const CliResult blank = cli.run({"blank"});
    EXPECT_EQ(blank.status, 2) << blank.err;
    EXPECT_TRUE(hasLine(blank.err, "quorvel-cli: the board did not pass the driver's test; nothing done")) << blank.err;
    EXPECT_EQ(blank.err.find("Walking one"), std::string::npos) << blank.err;
}

} // namespace
} // namespace quorvel::testing
