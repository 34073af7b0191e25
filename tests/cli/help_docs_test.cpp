// Help where users look for it: help COMMAND and COMMAND --help, the man
// pages as man renders them, and the bash completion run in bash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "cli_runner.h"
#include "command_table.h"

namespace quorvel::testing {
namespace {

std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::size_t longestLine(const std::string& text) {
    std::size_t longest = 0, start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    return longest;
}

TEST(CliHelp, EveryCommandTellsItsOwnOptionsExitStatusAndExample) {
    TempFolder folder;
    for (const cli::CommandInfo& command : cli::allCommands()) {
        const std::string name(command.name);
        SCOPED_TRACE(name);
        const CliResult help = runProgram(QUORVEL_CLI, folder.path(), {"help", name});
        ASSERT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.out.rfind("Usage: quorvel-cli [OPTIONS] " + name, 0), 0u) << help.out;
        for (const std::string& option : words(command.options))
            EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
        EXPECT_NE(help.out.find("Exit status: 0 "), std::string::npos);
        EXPECT_LE(longestLine(help.out), 79u) << help.out;  // an 80-column terminal
        EXPECT_NE(help.out.find("Example:\n  quorvel-cli " + name), std::string::npos) << help.out;
        if (name != "help") {
            const CliResult dashed = runProgram(QUORVEL_CLI, folder.path(), {name, "--help"});
            EXPECT_EQ(dashed.status, 0);
            EXPECT_EQ(dashed.out, help.out);
        }
    }
    // A command's help is its own: write's has no --find, chips' no --yes.
    EXPECT_EQ(runProgram(QUORVEL_CLI, folder.path(), {"help", "write"}).out.find("--find"), std::string::npos);
    EXPECT_EQ(runProgram(QUORVEL_CLI, folder.path(), {"chips", "-h"}).out.find("-y, --yes"), std::string::npos);
}

TEST(CliHelp, GlobalHelpListsEveryCommandOnItsLine) {
    TempFolder folder;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"help"}, {"-h"}, {"frobnicate", "--help"}}) {
        const CliResult help = runProgram(QUORVEL_CLI, folder.path(), arguments);
        ASSERT_EQ(help.status, 0);
        EXPECT_LE(longestLine(help.out), 79u) << help.out;
        for (const cli::CommandInfo& command : cli::allCommands()) {
            const std::string head = "\n  " + std::string(command.name) + std::string(command.operands) + " ";
            const std::size_t at = help.out.find(head);
            ASSERT_NE(at, std::string::npos) << command.name << "\n" << help.out;
            const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
            EXPECT_NE(line.find(command.summary), std::string::npos) << line;
        }
    }
    const CliResult wrong = runProgram(QUORVEL_CLI, folder.path(), {"help", "frobnicate"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "quorvel-cli: unknown command frobnicate (`quorvel-cli --help`)\n");
}

CliResult man(const std::string& page) {
    TempFolder folder;
    CliResult result = runProgram("/bin/sh", folder.path(), {"-c", "man --warnings -l " + shellQuote(page) + " | cat"},
                                  {"LC_ALL=C", "MANWIDTH=80", "MANPAGER=cat", "PAGER=cat"});
    // One space for every run of blanks and line breaks: man fills its own lines.
    std::string filled;
    for (char c : result.out)
        if (!std::isspace(static_cast<unsigned char>(c))) filled += c;
        else if (filled.empty() || filled.back() != ' ') filled += ' ';
    result.out = filled;
    return result;
}

TEST(CliManPages, BuildAndRenderWithFilesAndSettings) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man (man-db) is not installed";
    const CliResult cli = man(QUORVEL_CLI_MAN);
    EXPECT_EQ(man(QUORVEL_CLI_MAN ".gz").out, cli.out);  // the compressed one that installs
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(cli.err, "");  // no roff warnings
    for (const char* text : {"QUORVEL-CLI(1)", "SYNOPSIS", "COMMANDS", "EXIT STATUS", "FILES", "SETTINGS",
                             "quorvel.ini", "moduledir", "lastchip", "forcewr", "[port] access", "[board] chip",
                             "[Settings] X, Y", "130 for Ctrl-C", "quorvel-cli write -m UVEPROM"})
        EXPECT_NE(cli.out.find(text), std::string::npos) << text;
    for (const cli::CommandInfo& command : cli::allCommands())
        EXPECT_NE(cli.out.find(std::string(command.summary.substr(0, 20))), std::string::npos) << command.name;
    for (const cli::OptionInfo& option : cli::allOptions())
        EXPECT_NE(cli.out.find(std::string(option.longName)), std::string::npos) << option.longName;

    const CliResult gui = man(QUORVEL_GUI_MAN);
    ASSERT_EQ(gui.status, 0) << gui.err;
    EXPECT_EQ(gui.err, "");
    for (const char* text : {"QUORVEL(1)", "quorvel-start [FOLDER]", "EXIT STATUS", "FILES", "SETTINGS", "moduledir",
                             "from the shell: quorvel-cli(1)"})
        EXPECT_NE(gui.out.find(text), std::string::npos) << text;
    // No request or escape left as text.
    for (const std::string& page : {cli.out, gui.out})
        for (const char* raw : {".TP", ".BR", ".SH", "\\f", "\\-"}) EXPECT_EQ(page.find(raw), std::string::npos) << raw;
}

// COMPREPLY of the completion for the words of a command line; the last
// word is the one being completed.
std::string complete(const TempFolder& folder, const std::vector<std::string>& line, const std::string& first = {}) {
    std::string script = first + "source " + shellQuote(QUORVEL_COMPLETION) + "; COMP_WORDS=(";
    for (const std::string& word : line) script += shellQuote(word) + " ";
    script += "); COMP_CWORD=" + std::to_string(line.size() - 1) +
              "; _quorvel_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    const CliResult result = runProgram("/bin/bash", folder.path(), {"--norc", "-c", script});
    EXPECT_EQ(result.err, "");
    return result.out;
}

TEST(CliCompletion, CommandsOptionsModulesAndChipsOfTheChipLists) {
    TempFolder folder;
    folder.write("quorvel.ini", "[main]\nmoduledir=mods\n[port]\naccess=sim\n");
    std::filesystem::create_directory(folder.file("mods"));
    folder.write("mods/UVEPROM.cfg", "; list\nchip=27C256\nsize=32K\n\nchip=27C512\nsize=64K\nchip=2716\n");
    folder.write("mods/JEDECFLASH.cfg", "chip=SST39SF010A\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "-m", "UVEPROM", "-c", "27C2"}), "27C256\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "write", "--module=uveprom", "--chip", "27C"}), "27C256\n27C512\n");
    // As bash splits them at '=', and attached to -c and -m.
    EXPECT_EQ(complete(folder, {"quorvel-cli", "--module", "=", "UVEPROM", "--chip", "=", "27C5"}), "27C512\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "--module", "=", "UVEPROM", "--chip", "="}), "2716\n27C256\n27C512\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "-mUVEPROM", "-c27C2"}), "-c27C256\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "-mJ"}), "-mJEDECFLASH\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "--chip", "SST"}), "SST39SF010A\n");  // no -m: every list
    EXPECT_EQ(complete(folder, {"quorvel-cli", "-m", ""}), "JEDECFLASH\nUVEPROM\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "ver"}), "verify\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "write", "--no-"}), "--no-verify\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "--format", "i"}), "ihex\n");
    EXPECT_EQ(complete(folder, {"quorvel-cli", "help", "wr"}), "write\n");

    // The shipped chip lists, as a folder without its own modules sees them.
    TempFolder shipped;
    shipped.write("quorvel.ini", "[main]\nmoduledir=" + std::string(QUORVEL_MODULES_SOURCE) + "/jedecflash\n");
    EXPECT_NE(complete(shipped, {"quorvel-cli", "-m", "JEDECFLASH", "-c", "SST39SF01"}).find("SST39SF010A\n"),
              std::string::npos);

    // No ini and no ./modules: the chip lists installed beside quorvel-cli's bin/.
    TempFolder bare;
    std::filesystem::create_directories(bare.file("prefix/bin"));
    std::filesystem::create_directories(bare.file("prefix/" QUORVEL_INSTALL_PLUGINDIR));
    bare.write("prefix/bin/quorvel-cli", "#!/bin/sh\n");
    std::filesystem::permissions(bare.file("prefix/bin/quorvel-cli"), std::filesystem::perms::owner_all);
    bare.write("prefix/" QUORVEL_INSTALL_PLUGINDIR "/FLASHVPP.cfg", "chip=28F256\n");
    std::filesystem::create_directory(bare.file("work"));
    EXPECT_EQ(complete(bare, {"quorvel-cli", "-c", ""}, "cd work && PATH=" + bare.file("prefix/bin") + ":$PATH; "),
              "28F256\n");
}

}  // namespace
}  // namespace quorvel::testing
