// The terminal parts of quorvel-cli on their own: questions and answers,
// the bar, the command line.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sstream>

#include "arguments.h"
#include "command_table.h"
#include "quorvel/module_abi.h"
#include "terminal_messages.h"
#include "terminal_progress.h"

namespace quorvel::cli {
namespace {

// A message box answered from typed input; returns (button, what was shown).
std::pair<int, std::string> ask(unsigned flags, const char* typed, bool yes = false, bool interactive = true) {
    std::string input = typed;
    std::FILE* in = fmemopen(input.data(), input.size() + 1, "r");
    char* shown = nullptr;
    std::size_t shownSize = 0;
    std::FILE* out = open_memstream(&shown, &shownSize);
    TerminalMessages messages(yes, interactive, in, out);
    const int button = messages.show("\x03" "Erase\r\nnow?", flags);
    std::fclose(out);
    std::fclose(in);
    std::string text(shown, shownSize);
    std::free(shown);
    return {button, text};
}

TEST(CliTerminalMessages, AnswersPerButtonSetTypedYesAndWithoutATerminal) {
    struct Case {
        unsigned flags;
        const char* typed;
        bool yes;
        bool interactive;
        int button;
    };
    const Case cases[] = {
        {QV_MB_OK, "", false, true, QV_IDOK},
        {QV_MB_OKCANCEL, "o\n", false, true, QV_IDOK},
        {QV_MB_OKCANCEL, "y\n", false, true, QV_IDOK},
        {QV_MB_OKCANCEL, "no\n", false, true, QV_IDCANCEL},
        {QV_MB_OKCANCEL, "x\nC\n", false, true, QV_IDCANCEL},  // unknown answer: asked again
        {QV_MB_OKCANCEL, "", false, true, QV_IDCANCEL},        // end of input
        {QV_MB_OKCANCEL, "\n", false, true, QV_IDCANCEL},      // Enter: no
        {QV_MB_YESNO, "  \ny\n", false, true, QV_IDNO},         // Enter answers before the y is read
        {QV_MB_ABORTRETRYIGNORE, "\n", false, true, QV_IDABORT},
        {QV_MB_YESNO | QV_MB_ICONQUESTION, "  yes\n", false, true, QV_IDYES},
        {QV_MB_YESNO, "n\n", false, true, QV_IDNO},
        {QV_MB_YESNOCANCEL, "c\n", false, true, QV_IDCANCEL},
        {QV_MB_ABORTRETRYIGNORE, "i\n", false, true, QV_IDIGNORE},
        {QV_MB_RETRYCANCEL, "r\n", false, true, QV_IDRETRY},
        {QV_MB_OKCANCEL, "c\n", true, true, QV_IDOK},  // --yes does not ask
        {QV_MB_YESNO, "y\n", true, false, QV_IDYES},
        {QV_MB_YESNO, "y\n", false, false, QV_IDNO},  // no terminal: No, input not read
        {QV_MB_OKCANCEL, "o\n", false, false, QV_IDCANCEL},
        {QV_MB_ABORTRETRYIGNORE, "", false, false, QV_IDABORT},
        {QV_MB_RETRYCANCEL, "", true, false, QV_IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " '" + c.typed + "'");
        const auto [button, shown] = ask(c.flags, c.typed, c.yes, c.interactive);
        EXPECT_EQ(button, c.button);
        if (c.yes && (c.flags & 0x0F) != QV_MB_OK)
            EXPECT_EQ(shown, "quorvel-cli: Erase now? yes (--yes)\n");  // one line: what was confirmed
        else
            EXPECT_EQ(shown.rfind("quorvel-cli: Erase\nquorvel-cli: now?\n", 0), 0u) << shown;
        const unsigned set = c.flags & 0x0F;
        if (c.interactive && !c.yes && (set == QV_MB_OKCANCEL || set == QV_MB_YESNO))
            EXPECT_NE(shown.find("quorvel-cli: [y/N]? "), std::string::npos) << shown;
    }
}

TEST(CliTerminalMessages, QuietHoldsWhatIsNoErrorAndDropsAnsweredQuestions) {
    char* shown = nullptr;
    std::size_t shownSize = 0;
    std::FILE* out = open_memstream(&shown, &shownSize);
    TerminalMessages messages(true, false, stdin, out);
    messages.setQuiet(true);
    messages.show("ID: 008C001E", QV_MB_OK);
    messages.tell("virtual 27C256: a note");
    EXPECT_EQ(messages.show("Are you sure ?", QV_MB_OKCANCEL), QV_IDOK);
    std::fflush(out);
    EXPECT_EQ(std::string(shown, shownSize), "");  // nothing yet
    messages.show("Can't write\r\nthe settings", QV_MB_OK | QV_MB_ICONSTOP);  // an error: at once, after what led to it
    messages.show("Chip not blanked at 000000", QV_MB_OK);
    messages.showHeld();  // the run failed
    std::fclose(out);
    EXPECT_EQ(std::string(shown, shownSize),
              "quorvel-cli: ID: 008C001E\nquorvel-cli: virtual 27C256: a note\nquorvel-cli: Can't write\n"
              "quorvel-cli: the settings\nquorvel-cli: Chip not blanked at 000000\n");
    std::free(shown);
}

TEST(CliTerminalProgress, BarShowsPercentRateAndTimeLeft) {
    EXPECT_EQ(TerminalProgress::barText("Reading", 0, 100, 0.0, 10), "Reading [          ]   0%");
    EXPECT_EQ(TerminalProgress::barText("Reading", 16384, 32768, 2.0, 10),
              "Reading [#####     ]  50%  8.0 KB/s  0:02 left");
    EXPECT_EQ(TerminalProgress::barText("Writing", 3 << 20, 4 << 20, 1.0, 4), "Writing [### ]  75%  3.0 MB/s  0:00 left");
    EXPECT_EQ(TerminalProgress::barText("X", 200, 100, 1.0, 2), "X [##] 100%  0.2 KB/s  0:00 left");
}

TEST(CliTerminalProgress, PlainLinesEveryTenPercentToTheEndAndNothingWhenQuiet) {
    for (ProgressStyle style : {ProgressStyle::Lines, ProgressStyle::Quiet}) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        TerminalProgress progress(style, out);
        progress.setStatus("Reading ...");
        progress.open(64);
        for (std::uint32_t p = 1; p < 64; ++p) EXPECT_FALSE(progress.step(p));
        progress.close();
        progress.setStatus("Ready");
        std::fclose(out);
        const std::string shown(text, size);
        std::free(text);
        if (style == ProgressStyle::Quiet) {
            EXPECT_EQ(shown, "");
        } else {
            std::string expected = "quorvel-cli: Reading ...\n";
            for (int percent = 10; percent <= 100; percent += 10)
                expected += "quorvel-cli: Reading: " + std::to_string(percent) + "%\n";
            EXPECT_EQ(shown, expected);
        }
    }
}

// A cancelled run's plain lines stop where it stopped, as its bar does.
TEST(CliTerminalProgress, PlainLinesOfACancelledRunStopWhereItStopped) {
    installInterruptHandler();
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    TerminalProgress progress(ProgressStyle::Lines, out);
    progress.setStatus("Writing ...");
    progress.open(100);
    EXPECT_FALSE(progress.step(35));
    std::raise(SIGINT);
    EXPECT_TRUE(progress.step(40));
    progress.close();
    clearInterrupt();
    std::fclose(out);
    const std::string shown(text, size);
    std::free(text);
    EXPECT_EQ(shown, "quorvel-cli: Writing ...\nquorvel-cli: Writing: 30%\nquorvel-cli: Writing: 40%\n");
}

TEST(CliTerminalProgress, EachStopSignalCancelsAtTheNextStepAndASecondOneChangesNothing) {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    installInterruptHandler();
    for (int signal : signals) {
        SCOPED_TRACE(signal);
        TerminalProgress progress(ProgressStyle::Quiet);
        progress.open(100);
        EXPECT_FALSE(progress.step(10));
        std::raise(signal);  // the handler only takes note
        EXPECT_TRUE(progress.step(20));
        EXPECT_TRUE(progress.cancelled());
        EXPECT_EQ(interruptSignal(), signal);
        // A second one while the command winds down: still handled (the
        // power-down is not skipped), and the first one stays the one told.
        std::raise(signal == SIGINT ? SIGTERM : SIGINT);
        EXPECT_EQ(interruptSignal(), signal);
        progress.close();
        clearInterrupt();
        for (int other : signals) {
            struct sigaction now {};
            sigaction(other, nullptr, &now);
            EXPECT_NE(now.sa_handler, SIG_DFL);
            EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << "a question waiting for input must end at the signal";
        }
    }
}

TEST(CliArguments, OptionsAndTheirErrors) {
    auto parse = [](std::vector<const char*> words) {
        words.insert(words.begin(), "quorvel-cli");
        return parseArguments(int(words.size()), words.data());
    };
    ParseResult p = parse({"-m", "uveprom", "--chip=27C256", "--vpp", "12.75V", "--set", "DTpw=100", "--set",
                           "HAdr1=0x10", "--write-check", "off", "--no-verify", "-y", "write", "f.hex"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.command, "write");
    EXPECT_EQ(p.options.files, std::vector<std::string>{"f.hex"});
    EXPECT_EQ(p.options.module, "uveprom");
    EXPECT_EQ(p.options.chip, "27C256");
    EXPECT_EQ(p.options.vpp, 128u);  // 12.75 V to the nearest tenth
    EXPECT_EQ(p.options.writeCheck, false);
    EXPECT_FALSE(p.options.forceWrite.has_value());
    EXPECT_FALSE(p.options.verifyAfterWrite);
    EXPECT_TRUE(p.options.yes);
    ASSERT_EQ(p.options.settings.size(), 2u);
    EXPECT_EQ(p.options.settings[1], (std::pair<std::string, std::string>{"HAdr1", "0x10"}));

    const std::pair<std::vector<const char*>, std::string> errors[] = {
        {{"read"}, "usage: quorvel-cli read FILE"},
        {{"convert", "a"}, "usage: quorvel-cli convert IN OUT"},
        {{"blank", "extra"}, "usage: quorvel-cli blank"},
        {{"--vcc", "five", "id"}, "--vcc five: not a voltage (for example 12.5)"},
        {{"--force-write", "maybe", "id"}, "--force-write maybe: use on or off"},
        {{"--set", "=3", "id"}, "--set =3: use NAME=VALUE"},
        {{"-c"}, "-c needs a value"},
        {{"--quiet=1", "id"}, "--quiet takes no value"},
        {{"--virtual", "27C256", "id"}, "--virtual goes with init"},
    };
    for (const auto& [words, error] : errors) EXPECT_EQ(parse(words).error, error) << error;
    EXPECT_EQ(parse({"--", "read", "-odd-name.bin"}).options.files, std::vector<std::string>{"-odd-name.bin"});
    EXPECT_EQ(parseVolts("5"), 50u);
    EXPECT_EQ(parseVolts("0"), 0u);
    EXPECT_FALSE(parseVolts("-1"));
    EXPECT_FALSE(parseVolts("12.5x"));
}


// The usual option forms, each with what it parses to.
TEST(CliArguments, OptionFormsTable) {
    auto parse = [](std::vector<const char*> words) {
        words.insert(words.begin(), "quorvel-cli");
        return parseArguments(int(words.size()), words.data());
    };
    struct Case {
        std::vector<const char*> words;
        std::string command, chip, module;
        std::vector<std::string> files;
        bool quiet, yes;
    };
    const Case cases[] = {
        {{"-qy", "erase"}, "erase", "", "", {}, true, true},
        {{"erase", "-yq"}, "erase", "", "", {}, true, true},
        {{"-c27C256", "id"}, "id", "27C256", "", {}, false, false},
        {{"-c", "27C256", "id"}, "id", "27C256", "", {}, false, false},
        {{"--chip=27C256", "id"}, "id", "27C256", "", {}, false, false},
        {{"--chip", "27C256", "id"}, "id", "27C256", "", {}, false, false},
        {{"-m", "JEDECFLASH", "-cSST39SF010A", "id"}, "id", "SST39SF010A", "JEDECFLASH", {}, false, false},
        {{"-mJEDECFLASH", "id"}, "id", "", "JEDECFLASH", {}, false, false},
        {{"-qc27C256", "id"}, "id", "27C256", "", {}, true, false},   // flags, then a value in one word
        {{"write", "f.bin", "-c", "27C64", "-q"}, "write", "27C64", "", {"f.bin"}, true, false},
        {{"write", "-", "-y"}, "write", "", "", {"-"}, false, true},   // "-": standard input
        {{"-y", "--", "write", "-q"}, "write", "", "", {"-q"}, false, true},
        {{"--", "read", "--chip=x"}, "read", "", "", {"--chip=x"}, false, false},
        {{"-c", "A", "-c", "B", "id"}, "id", "B", "", {}, false, false},  // the last one counts
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const char* w : c.words) joined += std::string(w) + " ";
        SCOPED_TRACE(joined);
        const ParseResult p = parse(c.words);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.command, c.command);
        EXPECT_EQ(p.options.chip, c.chip);
        EXPECT_EQ(p.options.module, c.module);
        EXPECT_EQ(p.options.files, c.files);
        EXPECT_EQ(p.options.quiet, c.quiet);
        EXPECT_EQ(p.options.yes, c.yes);
    }
    EXPECT_EQ(parse({"--vpp=12.5", "id"}).options.vpp, 125u);
    EXPECT_EQ(parse({"--split", "2", "--part=1", "--width", "2", "write", "f"}).options.lane->part, 1u);
    EXPECT_TRUE(parse({"write", "--help"}).options.help);
    EXPECT_EQ(parse({"write", "--help"}).options.command, "write");
    EXPECT_EQ(parse({"help", "write"}).options.files, std::vector<std::string>{"write"});

    const std::pair<std::vector<const char*>, std::string> errors[] = {
        {{"--chp", "x", "id"}, "unknown option --chp: did you mean --chip?"},
        {{"--verion"}, "unknown option --verion: did you mean --version?"},
        {{"--no-verfy", "write", "f"}, "unknown option --no-verfy: did you mean --no-verify?"},
        {{"--bogus", "id"}, "unknown option --bogus"},
        {{"-qx", "id"}, "unknown option -x"},
        {{"--part", "0", "--part=1", "--split", "2", "write", "f"}, "--part given twice (0 and 1): give it once"},
        {{"--offset=0x10", "--offset", "0x20", "read", "f"}, "--offset given twice (0x10 and 0x20): give it once"},
        {{"--overlap", "last", "--overlap=refuse", "write", "f"},
         "--overlap given twice (last and refuse): give it once"},
        {{"--yes=1", "erase"}, "--yes takes no value"},
        {{"id", "--chip"}, "--chip needs a value"},
        {{"-qc"}, "--chip needs a value"},
        {{"help", "a", "b"}, "usage: quorvel-cli help [COMMAND]"},
        {{"help", "nosuch"}, "unknown command nosuch"},
    };
    for (const auto& [words, error] : errors) EXPECT_EQ(parse(words).error, error) << error;
}

// Every option a command's help names is one the parser takes with that
// command, in each of its forms alike: --name VALUE, --name=VALUE, and -xVALUE
// and -x VALUE for a short name. (Some need a companion, --split its --part:
// then each form is refused with the same words, never as unknown.)
TEST(CliArguments, EveryOptionOfTheTableParsesInEachFormWithItsCommands) {
    auto parse = [](std::vector<std::string> words) {
        std::vector<const char*> argv{"quorvel-cli"};
        for (const std::string& w : words) argv.push_back(w.c_str());
        return parseArguments(int(argv.size()), argv.data());
    };
    for (const CommandInfo& command : allCommands()) {
        std::vector<std::string> operands;
        for (unsigned i = 0; i < command.minOperands; ++i) operands.push_back("f" + std::to_string(i));
        std::istringstream names{std::string(command.options)};
        for (std::string name; names >> name;) {
            SCOPED_TRACE(std::string(command.name) + " " + name);
            const OptionInfo* option = findOption(name);
            ASSERT_NE(option, nullptr) << "not in the option table";
            std::vector<std::vector<std::string>> forms;
            if (option->value.empty()) {
                forms.push_back({name});
                if (!option->shortName.empty()) forms.push_back({std::string(option->shortName)});
            } else {
                forms.push_back({name, "1"});
                forms.push_back({name + "=1"});
                if (!option->shortName.empty()) {
                    forms.push_back({std::string(option->shortName), "1"});
                    forms.push_back({std::string(option->shortName) + "1"});
                }
            }
            std::string first;
            for (std::size_t i = 0; i < forms.size(); ++i) {
                std::vector<std::string> words{std::string(command.name)};
                words.insert(words.end(), operands.begin(), operands.end());
                words.insert(words.end(), forms[i].begin(), forms[i].end());
                const ParseResult p = parse(words);
                EXPECT_EQ(p.error.find("unknown"), std::string::npos) << p.error;
                // "--count goes with write --repeat" is fine for write, "--passes goes with read" is not.
                if (const std::size_t at = p.error.find(name + " goes with "); at != std::string::npos) {
                    EXPECT_NE((" " + p.error.substr(at + name.size()) + " ").find(" " + std::string(command.name) + " "),
                              std::string::npos)
                        << p.error;
                }
                if (i == 0) {
                    first = p.error;
                } else {
                    EXPECT_EQ(p.error, first);
                }
                if (p.error.empty()) {
                    EXPECT_EQ(p.options.command, command.name);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::cli
