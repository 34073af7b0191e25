#include "terminal_messages.h"

#include <cctype>
#include <string_view>

#include "quorvel/module_abi.h"

namespace quorvel::cli {

namespace {

// The buttons of each button set (low nibble of the flags): the answer to
// "yes", the answer to "no", and what the prompt offers.
struct ButtonSet {
    int yes;
    int no;
    const char* prompt;
};

ButtonSet buttonSet(unsigned flags) {
    switch (flags & 0x0F) {
    case QV_MB_OKCANCEL: return {QV_IDOK, QV_IDCANCEL, "[o]k / [c]ancel"};
    case QV_MB_ABORTRETRYIGNORE: return {QV_IDRETRY, QV_IDABORT, "[a]bort / [r]etry / [i]gnore"};
    case QV_MB_YESNOCANCEL: return {QV_IDYES, QV_IDCANCEL, "[y]es / [n]o / [c]ancel"};
    case QV_MB_YESNO: return {QV_IDYES, QV_IDNO, "[y]es / [n]o"};
    case QV_MB_RETRYCANCEL: return {QV_IDRETRY, QV_IDCANCEL, "[r]etry / [c]ancel"};
    default: return {QV_IDOK, QV_IDOK, nullptr};
    }
}

// The button a typed answer names within the set; 0 when it names none.
int typedButton(unsigned flags, char c) {
    const unsigned set = flags & 0x0F;
    c = char(std::tolower(static_cast<unsigned char>(c)));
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

int TerminalMessages::show(std::string_view text, unsigned flags) {
    if (m_hook) m_hook(m_hookContext);
    m_shown.emplace_back(text);
    std::fprintf(m_output, "quorvel: %s\n", terminalText(text).c_str());
    const ButtonSet buttons = buttonSet(flags);
    if (!buttons.prompt) {
        std::fflush(m_output);
        return QV_IDOK;
    }
    if (m_yes) {
        std::fprintf(m_output, "quorvel: answered yes (--yes)\n");
        return buttons.yes;
    }
    if (!m_interactive) {
        std::fprintf(m_output, "quorvel: answered no (no terminal; --yes answers yes)\n");
        return buttons.no;
    }
    for (;;) {
        std::fprintf(m_output, "%s? ", buttons.prompt);
        std::fflush(m_output);
        char line[64];
        if (!std::fgets(line, sizeof line, m_input)) {
            std::fputc('\n', m_output);
            return buttons.no;  // end of input: the safe answer
        }
        std::size_t first = 0;
        while (line[first] == ' ' || line[first] == '\t') ++first;
        if (const int button = typedButton(flags, line[first])) return button;
    }
}

}  // namespace quorvel::cli
