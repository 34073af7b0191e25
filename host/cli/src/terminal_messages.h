// Message boxes on a terminal: the text goes to stderr; a question is asked
// on the terminal, answered by --yes, or, without a terminal, answered with
// Cancel or No.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "quorvel/platform/message_box.h"

namespace quorvel::cli {

class TerminalMessages final : public platform::MessageBoxService {
public:
    // yes: answer every question with its affirmative button. interactive:
    // ask on the terminal (answers read from input).
    TerminalMessages(bool yes, bool interactive, std::FILE* input = stdin, std::FILE* output = stderr)
        : m_yes(yes), m_interactive(interactive), m_input(input), m_output(output) {}

    int show(std::string_view text, unsigned flags) override;

    // Every text shown so far, in order (the CLI looks for the host's
    // "Hardware error: %02X").
    const std::vector<std::string>& shown() const { return m_shown; }

    // Called before a message, so that a progress bar can end its line first.
    void setBeforeMessage(void (*hook)(void*), void* context) {
        m_hook = hook;
        m_hookContext = context;
    }

private:
    std::vector<std::string> m_shown;
    bool m_yes;
    bool m_interactive;
    std::FILE* m_input;
    std::FILE* m_output;
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};

// The text as one or more terminal lines: "\r\n" and "\r" become line
// breaks, control characters a module puts in front are dropped.
std::string terminalText(std::string_view text);

}  // namespace quorvel::cli
