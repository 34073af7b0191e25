#include "terminal_messages.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "quorvel/module_abi.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::cli {

namespace {

// The buttons of each button set (low nibble of the flags): the answer to
// "yes", the answer to "no" (also Enter's), and what the prompt offers.
struct ButtonSet {
    int yes;
    int no;
    const char* prompt;
};

ButtonSet buttonSet(unsigned flags) {
    switch (flags & 0x0F) {
    case QV_MB_OKCANCEL: return {QV_IDOK, QV_IDCANCEL, "[y/N]"};
    case QV_MB_ABORTRETRYIGNORE: return {QV_IDRETRY, QV_IDABORT, "[a]bort / [r]etry / [i]gnore"};
    case QV_MB_YESNOCANCEL: return {QV_IDYES, QV_IDCANCEL, "[y]es / [n]o / [c]ancel"};
    case QV_MB_YESNO: return {QV_IDYES, QV_IDNO, "[y/N]"};
    case QV_MB_RETRYCANCEL: return {QV_IDRETRY, QV_IDCANCEL, "[r]etry / [c]ancel"};
    default: return {QV_IDOK, QV_IDOK, nullptr};
    }
}

// The button a typed answer names within the set; 0 when it names none.
int typedButton(unsigned flags, char c) {
    const unsigned set = flags & 0x0F;
    c = platform::asciiLower(c);
    const bool hasCancel = set == QV_MB_OKCANCEL || set == QV_MB_YESNOCANCEL || set == QV_MB_RETRYCANCEL;
    if (c == 'c' && hasCancel) return QV_IDCANCEL;
    if ((c == 'o' || c == 'y') && set == QV_MB_OKCANCEL) return QV_IDOK;
    if (c == 'n' && set == QV_MB_OKCANCEL) return QV_IDCANCEL;
    if (c == 'y' && (set == QV_MB_YESNO || set == QV_MB_YESNOCANCEL)) return QV_IDYES;
    if (c == 'n' && (set == QV_MB_YESNO || set == QV_MB_YESNOCANCEL)) return QV_IDNO;
    if (c == 'r' && (set == QV_MB_ABORTRETRYIGNORE || set == QV_MB_RETRYCANCEL)) return QV_IDRETRY;
    if (c == 'a' && set == QV_MB_ABORTRETRYIGNORE) return QV_IDABORT;
    if (c == 'i' && set == QV_MB_ABORTRETRYIGNORE) return QV_IDIGNORE;
    return 0;
}

}  // namespace

std::string terminalText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) < 0x20) text.remove_prefix(1);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void printLines(std::FILE* out, std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        std::fprintf(out, "%.*s%.*s\n", int(kLinePrefix.size()), kLinePrefix.data(), int(line.size()), line.data());
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::fflush(out);
}

namespace {

TerminalMessages* g_installed = nullptr;

// After the run, until the process ends (a virtual chip saved at exit).
class PrefixedStderr final : public platform::DiagnosticSink {
public:
    void tell(std::string_view text) override { printLines(stderr, text); }
};
PrefixedStderr g_afterRun;

}  // namespace

InstalledTerminal::InstalledTerminal(TerminalMessages& messages) : m_boxes(&messages) {
    g_installed = &messages;
    platform::setDiagnosticSink(&messages);
}

InstalledTerminal::~InstalledTerminal() {
    platform::setDiagnosticSink(&g_afterRun);
    g_installed = nullptr;
}

void reportError(const std::string& text) {
    if (g_installed) g_installed->showHeld();
    printLines(stderr, text);
}

void TerminalMessages::note(const std::string& text) {
    if (m_quiet) {
        m_held.push_back(text);
        return;
    }
    printLines(m_output, text);
}

void TerminalMessages::showHeld() {
    for (const std::string& text : m_held) printLines(m_output, text);
    m_held.clear();
}

void TerminalMessages::tell(std::string_view text) {
    if (m_hook) m_hook(m_hookContext);
    note(std::string(text));
}

int TerminalMessages::show(std::string_view text, unsigned flags) {
    if (m_hook) m_hook(m_hookContext);
    m_shown.emplace_back(text);
    const std::string lines = terminalText(text);
    const ButtonSet buttons = buttonSet(flags);
    if (!buttons.prompt) {
        // A box with the stop icon is an error whatever the run's outcome.
        if ((flags & 0xF0) == QV_MB_ICONSTOP) {
            showHeld();
            printLines(m_output, lines);
        } else {
            note(lines);
        }
        return QV_IDOK;
    }
    // A question answered without asking is no error; quiet drops it.
    if (m_yes) {
        // One line: what was confirmed.
        std::string line = lines;
        for (char& c : line)
            if (c == '\n') c = ' ';
        if (!m_quiet) printLines(m_output, line + (!line.empty() && line.back() == '?' ? " " : ": ") + "yes (--yes)");
        return buttons.yes;
    }
    if (!m_interactive) {
        if (!m_quiet) printLines(m_output, lines + "\nanswered no (no terminal; --yes answers yes)");
        return buttons.no;
    }
    showHeld();
    printLines(m_output, lines);
    for (;;) {
        std::fprintf(m_output, "%.*s%s? ", int(kLinePrefix.size()), kLinePrefix.data(), buttons.prompt);
        std::fflush(m_output);
        char line[64];
        if (!std::fgets(line, sizeof line, m_input)) {
            std::fputc('\n', m_output);
            return buttons.no;  // end of input: the safe answer
        }
        std::size_t first = 0;
        while (line[first] == ' ' || line[first] == '\t') ++first;
        if (line[first] == '\n' || line[first] == '\r' || line[first] == '\0') return buttons.no;  // Enter: no
        if (const int button = typedButton(flags, line[first])) return button;
    }
}

}  // namespace quorvel::cli
