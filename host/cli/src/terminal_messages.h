// Message boxes on a terminal: the text goes to stderr; a question is asked
// on the terminal (y or n; Enter is no), answered by --yes (one line says
// what was confirmed), or, without a terminal, answered with Cancel or No. The lines of the drivers and the virtual board come here
// too, so that every line on stderr starts with the one prefix.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::cli {

// The start of every line quorvel-cli writes on stderr.
inline constexpr std::string_view kLinePrefix = "quorvel-cli: ";

class TerminalMessages final : public platform::MessageBoxService, public platform::DiagnosticSink {
public:
    // yes: answer every question with its affirmative button. interactive:
    // ask on the terminal (answers read from input).
    TerminalMessages(bool yes, bool interactive, std::FILE* input = stdin, std::FILE* output = stderr)
        : m_yes(yes), m_interactive(interactive), m_input(input), m_output(output) {}

    int show(std::string_view text, unsigned flags) override;
    void tell(std::string_view text) override;

    // Quiet (-q): errors only. A question answered without asking is not
    // shown; a box without the stop icon or a line of the drivers and the
    // virtual board (the identifier, a module's report, a note) is held back
    // and shown only when the run fails after all (showHeld()), in front of
    // its error.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void showHeld();

    // Every text shown so far, in order (the CLI looks for the host's
    // "Hardware error: %02X").
    const std::vector<std::string>& shown() const { return m_shown; }

    // Called before a message, so that a progress bar can end its line first.
    void setBeforeMessage(void (*hook)(void*), void* context) {
        m_hook = hook;
        m_hookContext = context;
    }

private:
    // Lines that are no error: held when quiet.
    void note(const std::string& text);

    std::vector<std::string> m_shown;
    std::vector<std::string> m_held;
    bool m_yes;
    bool m_interactive;
    bool m_quiet = false;
    std::FILE* m_input;
    std::FILE* m_output;
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};

// Makes messages the process's message-box service and diagnostic sink, and
// the one whose held lines an error shows first, for the lifetime of a scope.
class InstalledTerminal {
public:
    explicit InstalledTerminal(TerminalMessages& messages);
    ~InstalledTerminal();
    InstalledTerminal(const InstalledTerminal&) = delete;
    InstalledTerminal& operator=(const InstalledTerminal&) = delete;

private:
    platform::ScopedMessageBoxService m_boxes;
};

// One error on stderr, after the held lines of the installed terminal.
void reportError(const std::string& text);

// The text as one or more terminal lines: "\r\n" and "\r" become line
// breaks, control characters a module puts in front are dropped.
std::string terminalText(std::string_view text);
// text on out, every line with the prefix.
void printLines(std::FILE* out, std::string_view text);

}  // namespace quorvel::cli
