// Exit statuses and their one-line errors; what the command line may and
// may not change; questions without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

TEST(CliExitStatus, UsageSettingsAndFileErrorsAreTwoWithOneLine) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("bad.hex", ":0100000041BE\n:0100010041BF\n");
    cli.folder().write("short.bin", "abc");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;  // the one line on stderr
    };
    const Case cases[] = {
        {{}, "quorvel-cli: no command given (`quorvel-cli --help`)"},
        {{"frobnicate"}, "quorvel-cli: unknown command frobnicate (`quorvel-cli --help`)"},
        {{"--bogus", "id"}, "quorvel-cli: unknown option --bogus (`quorvel-cli --help`)"},
        {{"read"}, "quorvel-cli: usage: quorvel-cli read FILE (`quorvel-cli --help`)"},
        {{"--format", "elf", "read", "x"}, "quorvel-cli: --format elf: use raw, ihex or srec (`quorvel-cli --help`)"},
        {{"-c", "27C999", "id"},
         "quorvel-cli: no chip 27C999 in the chip list of UVEPROM (`quorvel-cli chips -m UVEPROM` lists them)"},
        {{"-m", "NOSUCH", "id"}, "quorvel-cli: Can't load module: NOSUCH"},
        {{"--vpp", "33", "id"}, ""},  // checked below: names the driver's choices
        {{"--alg", "Turbo", "id"}, ""},
        {{"--set", "Nope=1", "id"}, ""},
        {{"--yes", "write", "bad.hex"}, "quorvel-cli: bad.hex: line 2: bad checksum BF, should be BD"},
        {{"--yes", "write", "short.bin"}, "quorvel-cli: short.bin has 3 bytes, fewer than the chip's 32768"},
        {{"verify", "missing.bin"}, "quorvel-cli: Can't open file: missing.bin (not found)"},
        {{"read", "no/such/folder/out.bin"}, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        const CliResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, 2) << r.err;
        if (!c.error.empty()) {
            EXPECT_TRUE(hasLine(r.err, c.error)) << r.err;
        }
        EXPECT_EQ(r.err.find("Reading ..."), std::string::npos) << "the chip was read: " << r.err;
        EXPECT_EQ(r.err.find("Writing ..."), std::string::npos) << "the chip was written: " << r.err;
    }
    const CliResult vpp = cli.run({"--vpp", "33", "id"});
    EXPECT_NE(vpp.err.find("--vpp 33.0: the driver offers "), std::string::npos) << vpp.err;
    EXPECT_NE(vpp.err.find("12.5"), std::string::npos) << vpp.err;
    // A value between the driver's half-volt steps is told as given, not as the step it lies in.
    const CliResult between = cli.run({"--vpp", "12.7", "id"});
    EXPECT_EQ(between.status, 2) << between.err;
    EXPECT_NE(between.err.find("--vpp 12.7: the driver offers "), std::string::npos) << between.err;
    const CliResult alg = cli.run({"--alg", "Turbo", "id"});
    EXPECT_NE(alg.err.find("Standard 100us"), std::string::npos) << alg.err;
    // Nothing above touched the chip.
    EXPECT_EQ(cli.run({"blank"}).status, 0);
}

TEST(CliExitStatus, WithoutAnIniOrTerminalNothingHappensWithoutConsent) {
    TempFolder empty;
    CliResult r = runProgram(QUORVEL_CLI, empty.path(), {"id"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("(`quorvel-cli init` writes one"), std::string::npos) << r.err;

    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("zero.bin", std::string(32768, '\0'));
    // The ini asks "Are you sure ?" before writing; no terminal and no --yes: Cancel.
    r = cli.run({"write", "zero.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: Are you sure ?")) << r.err;
    EXPECT_NE(r.err.find("answered no"), std::string::npos) << r.err;
    EXPECT_EQ(cli.run({"blank"}).status, 0);  // nothing was written

    r = cli.run({"--yes", "--no-verify", "write", "zero.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Comparing"), std::string::npos) << r.err;
    EXPECT_EQ(cli.run({"verify", "zero.bin"}).status, 0);
}

// With no board on the port not even the board test runs: it says so, exit 2.
TEST(CliExitStatus, ABoardThatDoesNotAnswerRunsNothing) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("quorvel.ini", cli.folder().read("quorvel.ini") + "attached=0\n");  // no board on the port
    for (const char* command : {"blank", "id"}) {
        const CliResult r = cli.run({command});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_TRUE(hasLine(r.err, "quorvel-cli: Hardware error: FF")) << r.err;
        EXPECT_NE(r.err.find("the board did not pass the driver's test; nothing done"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Blank Checking"), std::string::npos) << r.err;
    }
    const CliResult test = cli.run({"-m", "TEST", "-c", "Walking one", "test"});
    EXPECT_EQ(test.status, 2) << test.err;
    EXPECT_NE(test.err.find("quorvel-cli: the board test did not run: Board: no answer at all (error FF"),
              std::string::npos)
        << test.err;
    EXPECT_EQ(test.err.find("Testing ..."), std::string::npos) << test.err;
    EXPECT_EQ(test.err.find("exercises the board"), std::string::npos) << test.err;
}

TEST(CliExitStatus, TheIniIsWrittenOnlyWithSave) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    const std::string before = cli.folder().read("quorvel.ini");
    CliResult r = cli.run({"-c", "AT27C256R", "--force-write", "off", "--vpp", "12.5", "id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli.folder().read("quorvel.ini"), before);

    r = cli.run({"--save", "-c", "at27c256r", "--force-write", "off", "id"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string after = cli.folder().read("quorvel.ini");
    EXPECT_NE(after.find("lastchip=AT27C256R"), std::string::npos) << after;
    EXPECT_NE(after.find("forcewr=0"), std::string::npos) << after;
    EXPECT_NE(after.find("access=sim"), std::string::npos) << after;  // the rest is kept
    EXPECT_NE(after.find("[board]\nchip=M27C256B"), std::string::npos) << after;
}

TEST(CliExitStatus, ReadsThroughATemporaryFileAndKeepsTheOldOneOnFailure) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("out/old.bin", "old");
    CliResult r = cli.run({"-q", "read", "out/old.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli.folder().read("out/old.bin"), std::string(32768, '\xFF'));
    if (::geteuid() != 0) {  // root writes into read-only folders
        cli.folder().write("ro/kept.hex", "kept");
        ::chmod(cli.path("ro").c_str(), 0555);
        r = cli.run({"read", "ro/kept.hex"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.find("Reading ..."), std::string::npos) << r.err;
        EXPECT_EQ(cli.folder().read("ro/kept.hex"), "kept");
        ::chmod(cli.path("ro").c_str(), 0755);
    }
}

TEST(CliExitStatus, ListsModulesAndChipsAndConverts) {
    CliFolder cli("M27C256B", true);
    ASSERT_EQ(cli.init().status, 0);
    CliResult r = cli.run({"modules"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(hasLine(r.out, "UVEPROM      (last used)")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "MCUPROG")) << r.out;
    r = cli.run({"chips", "-m", "mcuprog"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("AT89C51         Atmel               4096   5.0  12.0  12.0 00FF1E51"), std::string::npos)
        << r.out;

    cli.folder().write("fw.bin", std::string(32768, 'Q'));
    r = cli.run({"convert", "fw.bin", "fw.srec"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli.run({"convert", "fw.srec", "fw.hex", "-c", "27C256"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli.run({"--format", "raw", "convert", "fw.hex", "fw.out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cli.folder().read("fw.out"), std::string(32768, 'Q'));

    EXPECT_EQ(cli.run({"--help"}).status, 0);
    r = cli.run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("quorvel-cli ", 0), 0u) << r.out;
}

}  // namespace
}  // namespace quorvel::testing
