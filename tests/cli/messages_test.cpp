// What quorvel-cli tells: one prefix on every line, errors only with -q,
// hints that are commands which work, messages that say what to do, and the
// virtual board's UV eraser.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The commands a message suggests, as printed between backquotes.
std::vector<std::string> suggestedCommands(const std::string& text) {
    std::vector<std::string> commands;
    const std::regex quoted("`(quorvel-cli[^`]*)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
        commands.push_back((*it)[1]);
    return commands;
}

// A command line typed into a shell in folder, with the staged quorvel-cli first on the PATH.
CliResult runTyped(const std::string& folder, const std::string& command) {
    const std::string bin = std::string(QUORVEL_CLI).substr(0, std::string(QUORVEL_CLI).find_last_of('/'));
    return runProgram("/bin/sh", folder, {"-c", command},
                      {"PATH=" + bin + ":/usr/bin:/bin", "QUORVEL_CLI_VIRTUAL_CLOCK=1"});
}

std::string withBoardKey(const std::string& ini, const std::string& line) { return ini + line + "\n"; }

TEST(CliMessages, EveryLineOnStderrStartsWithTheOnePrefix) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("a.bin", std::string(32768, 'A'));
    cli.folder().write("b.bin", std::string(32768, 'B'));
    std::string all;
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--yes", "write", "a.bin"},  // progress lines, question, answer
                                               {"--yes", "write", "b.bin"},  // a module's error box, two lines
                                               {"id"},
                                               {"-m", "NOPE", "id"},
                                               {"frobnicate"}}) {
        const CliResult r = cli.run(arguments);
        all += r.err;
    }
    // The virtual board's own lines and the driver's.
    const std::string ini = cli.folder().read("quorvel.ini");
    cli.folder().write("quorvel.ini", withBoardKey(ini, "stuck=zz"));
    all += cli.run({"blank"}).err;
    cli.folder().write("quorvel.ini", withBoardKey(ini, "attached=0"));
    all += cli.run({"blank"}).err;
    ASSERT_TRUE(has(all, "Writing ...")) << all;
    ASSERT_TRUE(has(all, "is not understood")) << all;
    ASSERT_TRUE(has(all, "Hardware error: FF")) << all;
    for (const std::string& line : linesOf(all)) EXPECT_EQ(line.rfind("quorvel-cli: ", 0), 0u) << line;
}

TEST(CliMessages, QuietShowsErrorsOnlyAndTheIdentifierOnStdout) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("a.bin", std::string(32768, 'A'));
    cli.folder().write("b.bin", std::string(32768, '\xF3'));

    CliResult r = cli.run({"-q", "--yes", "write", "a.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = cli.run({"-q", "id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "008C001E\n");
    EXPECT_EQ(r.err, "");

    // A failure tells its error, what it means, and nothing of the questions.
    r = cli.run({"-q", "--yes", "write", "b.bin"});  // the check before the first pulse
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "quorvel-cli: write: the chip cannot take " + cli.path("b.bin") + ": 32,768 bytes need a "
                           "bit turned from 0 to 1, the first at 00000000 (the chip holds 41, the image F3); nothing "
                           "written."))
        << r.err;
    EXPECT_FALSE(has(r.err, "Are you sure")) << r.err;
    EXPECT_FALSE(has(r.err, "(--yes)")) << r.err;
    r = cli.run({"-q", "blank"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorvel-cli: Chip not blanked at 000000\nquorvel-cli: at 000000 the chip holds 41 where a blank "
                     "chip holds FF: erase it under a UV lamp, or use a blank chip\n");

    // Without -q one line says what --yes confirmed.
    ASSERT_EQ(cli.run({"uv-erase"}).status, 0);
    r = cli.run({"--yes", "--no-verify", "write", "a.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: Are you sure ? Write " + cli.path("a.bin") + " to the 27C256: yes (--yes)\n"))
        << r.err;
    EXPECT_FALSE(has(r.err, "answered")) << r.err;
}

// A byte that does not program although the chip could take it (a weak cell
// that needs more pulses than the algorithm gives): the first lines as ever,
// then one with the address, both bytes and what it means.
TEST(CliMessages, AByteThatDoesNotProgramSaysWhatItMeans) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("quorvel.ini", cli.folder().read("quorvel.ini") + "weak=20:30\n");
    cli.folder().write("z.bin", std::string(32768, '\0'));
    const CliResult r = cli.run({"-q", "--yes", "write", "z.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "quorvel-cli: Error Write 105\nquorvel-cli: Address:00000020 byte:FF\nquorvel-cli: at "
                           "00000020 the chip holds FF where 00 is expected: a bit did not take its programmed value: "
                           "the chip is worn or protected, or the algorithm or its voltages do not suit it; try "
                           "another chip\n"))
        << r.err;
}

TEST(CliMessages, AByteThatCannotProgramBecauseTheChipIsNotBlankSaysSo) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("a.bin", std::string(32768, '\x41'));
    cli.folder().write("b.bin", std::string(32768, '\x0F'));  // needs bits that 41 has at 0
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
    const CliResult r = cli.run({"-q", "--yes", "write", "b.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "quorvel-cli: write: the chip cannot take " + cli.path("b.bin") + ": 32,768 bytes need a "
                           "bit turned from 0 to 1, the first at 00000000 (the chip holds 41, the image 0F); nothing "
                           "written. UV light erases it: `quorvel-cli uv-erase` does that on the virtual board, or use "
                           "a blank chip\n"))
        << r.err;

    // A byte that fails although the chip had the bits: no such hint.
    CliFolder stuck("27C256", true);
    stuck.folder().write("quorvel.ini", stuck.folder().read("quorvel.ini") + "stuck=10:01\n");
    stuck.folder().write("z.bin", std::string(32768, '\0'));
    const CliResult weak = stuck.run({"-q", "--yes", "write", "z.bin"});
    EXPECT_EQ(weak.status, 1);
    EXPECT_TRUE(has(weak.err, "Error Write 105")) << weak.err;
    EXPECT_FALSE(has(weak.err, "not blank")) << weak.err;
}

TEST(CliMessages, AnUnknownModuleListsTheModules) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-m", "NOPE", "id"}, {"chips", "-m", "nope"}}) {
        const CliResult r = cli.run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.err, "quorvel-cli: NOPE is not a module of " + cli.path("quorvel.ini") +
                                   "; its modules are UVEPROM, ERASEPROM, FLASHVPP, JEDECFLASH, MCUPROG, TEST "
                                   "(`quorvel-cli modules` lists them)\n"))
            << r.err;
    }
}

// Each situation prints hints; run in order as printed, in the folder the
// situation left, every one of them works.
struct HintCase {
    const char* what;
    std::function<void(const TempFolder&)> setUp;  // the folder before the failing command
    std::vector<std::string> failing;              // the command that prints hints
    std::size_t hints;                             // how many it prints
    bool eachOnItsOwn = false;                     // alternatives: each hint from the set-up again
};

void virtualBoard(const TempFolder& folder, const std::string& part) {
    ASSERT_EQ(runProgram(QUORVEL_CLI, folder.path(), {"init", "--virtual", part}).status, 0);
}

// A part of `size` bytes on the virtual board holding 'A's, and b.bin of
// 'B's, which needs bits that it has at 0.
void programmed(const TempFolder& folder, const std::string& part, std::size_t size = 32768) {
    virtualBoard(folder, part);
    folder.write("a.bin", std::string(size, 'A'));
    ASSERT_EQ(runProgram(QUORVEL_CLI, folder.path(), {"-q", "--yes", "write", "a.bin"}, {"QUORVEL_CLI_VIRTUAL_CLOCK=1"})
                  .status,
              0);
    folder.write("b.bin", std::string(size, 'B'));
}

TEST(CliHints, EveryHintIsACommandThatWorks) {
    const HintCase cases[] = {
        {"usage", [](const TempFolder&) {}, {"frobnicate"}, 1},
        {"no ini", [](const TempFolder&) {}, {"id"}, 2, true},
        {"no modules", [](const TempFolder& f) { f.write("quorvel.ini", "[main]\n"); }, {"id"}, 1},
        // Nothing answers on the port: the board test has nothing to exercise
        // either, so it is not suggested.
        {"no board on the port",
         [](const TempFolder& f) {
             virtualBoard(f, "27C256");
             f.write("quorvel.ini", f.read("quorvel.ini") + "attached=0\n");
         },
         {"blank"}, 0},
        {"unknown chip", [](const TempFolder& f) { virtualBoard(f, "27C256"); }, {"-c", "27C999", "id"}, 1},
        {"no chip chosen",
         [](const TempFolder& f) {
             virtualBoard(f, "27C256");
             const std::string ini = f.read("quorvel.ini");
             f.write("quorvel.ini", std::regex_replace(ini, std::regex("lastchip=27C256\n"), ""));
         },
         {"id"}, 1},
        {"unknown module", [](const TempFolder& f) { virtualBoard(f, "27C256"); }, {"-m", "NOPE", "id"}, 1},
        {"ini elsewhere",
         [](const TempFolder& f) {
             std::filesystem::create_directory(f.file("sub"));
             ASSERT_EQ(runProgram(QUORVEL_CLI, f.file("sub"), {"init", "--virtual", "27C256"}).status, 0);
         },
         {"--ini", "sub/quorvel.ini", "-c", "27C999", "id"}, 1},
        {"UV-EPROM asked to erase", [](const TempFolder& f) { virtualBoard(f, "27C256"); }, {"erase"}, 1},
        {"UV-EPROM not blank", [](const TempFolder& f) { programmed(f, "27C256"); }, {"--yes", "write", "b.bin"}, 1},
        {"electrically erasable part not blank", [](const TempFolder& f) { programmed(f, "SST39SF512", 65536); },
         {"-m", "JEDECFLASH", "-c", "SST39SF512", "--yes", "write", "b.bin"}, 1},
        {"after the UV lamp", [](const TempFolder& f) { virtualBoard(f, "27C256"); }, {"uv-erase"}, 1},
        {"init over an ini", [](const TempFolder& f) { virtualBoard(f, "27C256"); }, {"init", "--virtual", "AT89C51"},
         1},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.setUp(folder);
        const CliResult failing = runProgram(QUORVEL_CLI, folder.path(), c.failing, {"QUORVEL_CLI_VIRTUAL_CLOCK=1"});
        const std::vector<std::string> hints = suggestedCommands(failing.err);
        EXPECT_EQ(hints.size(), c.hints) << failing.err;
        for (const std::string& hint : hints) {
            SCOPED_TRACE(hint);
            TempFolder fresh;
            const TempFolder& where = c.eachOnItsOwn ? fresh : folder;
            if (c.eachOnItsOwn) c.setUp(fresh);
            // A hint that changes the chip asks first; the user answers y.
            std::string typed = hint;
            if (std::regex_search(hint, std::regex(" (write|erase|lock)( |$)"))) typed.insert(11, " --yes");
            const CliResult r = runTyped(where.path(), typed);
            EXPECT_EQ(r.status, 0) << failing.err << r.err;
        }
    }
}

TEST(CliUvErase, TheVirtualUvEpromComesOutBlankOtherPartsAndRealBoardsAreRefused) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("a.bin", std::string(32768, 'A'));
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
    EXPECT_EQ(cli.run({"blank"}).status, 1);
    CliResult r = cli.run({"uv-erase"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "uv-erase: the 27C256 in the virtual socket was under the UV lamp")) << r.err;
    EXPECT_EQ(cli.run({"blank"}).status, 0);
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);  // programs again after the lamp

    // The fault "noerase": the lamp does nothing.
    const std::string ini = cli.folder().read("quorvel.ini");
    cli.folder().write("quorvel.ini", ini + "noerase=1\n");
    EXPECT_EQ(cli.run({"-q", "uv-erase"}).status, 0);
    EXPECT_EQ(cli.run({"-q", "blank"}).status, 1);

    struct Refused {
        const char* what;
        std::string ini;
        const char* error;
    };
    const Refused refused[] = {
        {"a part without a window", std::regex_replace(ini, std::regex("chip=27C256"), "chip=W27E257"),
         "uv-erase: the W27E257 has no window"},
        {"an empty socket", std::regex_replace(ini, std::regex("chip=27C256"), "chip=none"),
         "uv-erase: the virtual socket is empty"},
        {"a real board", std::regex_replace(ini, std::regex("access=sim"), "access=ppdev"),
         "does not use the virtual board ([port] access=sim)"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        cli.folder().write("quorvel.ini", c.ini);
        r = cli.run({"uv-erase"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.err, c.error)) << r.err;
    }
}

// The settings file as the program's own profile functions treat it, seen
// through quorvel-cli --save and a quoted driver path.
TEST(CliSettingsFile, LinkedReadOnlyAndQuotedIniFiles) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    const std::string ini = cli.folder().read("quorvel.ini");

    // A quoted value is read without its quotes.
    const std::regex driverLine("driver=([^\n]*)");
    cli.folder().write("quorvel.ini", std::regex_replace(ini, driverLine, "driver=\"$1\""));
    CliResult r = cli.run({"id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "008C001E\n");

    // A link to the ini: --save writes the file it names.
    cli.folder().write("shared/quorvel.ini", ini);
    std::filesystem::remove(cli.path("quorvel.ini"));
    cli.folder().link("quorvel.ini", "shared/quorvel.ini");
    r = cli.run({"--save", "-c", "AT27C256R", "id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(cli.path("quorvel.ini")));
    EXPECT_TRUE(has(cli.folder().read("shared/quorvel.ini"), "lastchip=AT27C256R\n"));

    // A read-only ini stays as it is, and the save says why.
    const std::string before = cli.folder().read("shared/quorvel.ini");
    std::filesystem::permissions(cli.path("shared/quorvel.ini"), std::filesystem::perms(0444));
    r = cli.run({"--save", "-c", "M27C256B", "id"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "quorvel-cli: Can't write the settings to " + cli.path("quorvel.ini") +
                               ": the file is read-only\n"))
        << r.err;
    EXPECT_EQ(cli.folder().read("shared/quorvel.ini"), before);
    std::filesystem::permissions(cli.path("shared/quorvel.ini"), std::filesystem::perms(0644));
}

}  // namespace
}  // namespace quorvel::testing
