// The settings file the user names is the one every part reads (the driver
// and the virtual board too), a byte-order mark in it hides nothing, and
// commands with nothing to talk to say so instead of succeeding; algorithm
// values beyond their bounds, from a chip list or --set, never reach a write.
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
    const std::string told = "quorvel-cli: No chip answers in the socket: the ID reads 00FF00FF (the socket is "
                             "empty, or it holds another part than 27C256)";
    EXPECT_TRUE(hasLine(r.err, told)) << r.err;
    // Told once: the host's report says it, the command adds nothing.
    EXPECT_EQ(r.err.find(told), r.err.rfind(told)) << r.err;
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

// Tpw=4294967295 with Nnum=99999999999 once made a byte that does not take
// (a stuck bit) pulse for ever. The list tells both values when it loads,
// the module's defaults run, and the write fails at that byte.
TEST(CliAlgorithmBounds, ValuesThatHungAWriteAreToldAndTheWriteEnds) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    std::string ini = cli.folder().read("quorvel.ini");
    const std::size_t at = ini.find("moduledir=") + 10;
    const std::string staged = ini.substr(at, ini.find('\n', at) - at);
    ini.replace(at, staged.size(), cli.path("modules"));
    cli.folder().write("quorvel.ini", ini + "stuck=10:01\n");
    cli.folder().link("modules/uveprom.so", staged + "/uveprom.so");
    cli.folder().write("modules/UVEPROM.cfg", "chip=27C256\nsize=32K\nvpp=130\nid=008C001E\nalguse=1\n"
                                              "algdef=Endless\nVccp=60\nVccv=50\nTpw=4294967295\nNnum=99999999999\n");
    cli.folder().write("z.bin", std::string(32768, '\0'));
    const CliResult r = cli.run({"--yes", "write", "z.bin"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string file = cli.path("modules/UVEPROM.cfg");
    EXPECT_NE(r.err.find(file + ": 2 lines were skipped:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 9, algdef Endless: Tpw=4294967295 is more than 50000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 10, algdef Endless: Nnum=99999999999 is more than 25"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error Write 105"), std::string::npos) << r.err;
}

// --set keeps to the same bounds as the chip lists.
TEST(CliAlgorithmBounds, SetKeepsToTheBounds) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult over = cli.run({"--set", "Nnum=26", "id"});
    EXPECT_EQ(over.status, 2) << over.err;
    EXPECT_TRUE(hasLine(over.err, "quorvel-cli: --set Nnum=26: Nnum is from 0 to 25 (25 pulses, the most a "
                                  "datasheet's flowchart gives)"))
        << over.err;
    EXPECT_EQ(cli.run({"--set", "Nnum=25", "id"}).status, 0);
    EXPECT_EQ(cli.run({"--set", "Tpw=-1", "id"}).status, 2);
}

} // namespace
} // namespace quorvel::testing
