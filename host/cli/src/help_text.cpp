#include "help_text.h"

#include <algorithm>
#include <cctype>

namespace quorvel::cli {

namespace {

constexpr std::size_t kOptionColumn = 22;

constexpr std::size_t kWidth = 79;  // an 80-column terminal without wrapping

// TEXT filled into lines of at most kWidth, each after INDENT spaces; the
// first starts after HEAD (on a line of its own when HEAD is wider). The
// table's line breaks are only spaces here.
std::string indented(std::string head, std::string_view text, std::size_t indent) {
    std::string out;
    if (!head.empty() && head.size() + 1 > indent) {
        out += head + "\n";
        head.clear();
    }
    std::string line = head + std::string(indent - head.size(), ' ');
    bool empty = true;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!empty && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = std::string(indent, ' ');
            empty = true;
        }
        line += (empty ? "" : " ") + std::string(word);
        empty = false;
    }
    return out + line + "\n";
}

}  // namespace

std::string optionLine(const OptionInfo& option) {
    std::string line = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
    line += option.longName;
    if (!option.value.empty()) line += " " + std::string(option.value);
    return line;
}

std::string globalHelp() {
    std::string out =
        "Usage: quorvel-cli [OPTIONS] COMMAND [FILE...]\n"
        "\n"
        "Runs the Quorvel chip programmer from the shell, with the settings of\n"
        "quorvel.ini in the current folder (the same file the program uses).\n"
        "\n"
        "Commands:\n";
    for (const CommandInfo& command : allCommands())
        out += indented("  " + std::string(command.name) + std::string(command.operands), command.summary, 21);
    out +=
        "\n"
        "Options go before or after the command: -qy, -c27C256, -c 27C256,\n"
        "--chip=27C256 and --chip 27C256 are all understood; after -- every\n"
        "word is a FILE. FILE - is standard input or output.\n"
        "\n"
        "`quorvel-cli help COMMAND` (or COMMAND --help) shows a command's options,\n"
        "exit status and an example; `man quorvel-cli` tells everything.\n";
    return out;
}

std::string commandHelp(const CommandInfo& command) {
    std::string summary(command.summary);
    summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
    std::string out = "Usage: quorvel-cli [OPTIONS] " + std::string(command.name) + std::string(command.operands) + "\n\n" +
          indented("", summary + ".", 0);
    if (!command.details.empty()) out += indented("", command.details, 0);
    out += "\nOptions:\n";
    for (const OptionInfo& option : allOptions()) {
        // Whole names only: --part must not match inside another name.
        const std::string names = " " + std::string(command.options) + " ";
        if (names.find(" " + std::string(option.longName) + " ") == std::string::npos) continue;
        out += indented("  " + optionLine(option), option.help, kOptionColumn);
    }
    out += "\n" + indented("", "Exit status: " + std::string(command.exitStatus) + ".", 0);
    out += "\nExample:\n  " + std::string(command.example) + "\n";
    return out;
}

}  // namespace quorvel::cli
