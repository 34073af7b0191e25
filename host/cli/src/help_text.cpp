#include "help_text.h"

#include <algorithm>
#include <cctype>

namespace quorvel::cli {

namespace {

constexpr std::size_t kOptionColumn = 22;

// Each line of TEXT after INDENT, the first after HEAD padded to INDENT.
std::string indented(std::string head, std::string_view text, std::size_t indent) {
    std::string out;
    if (head.size() + 1 > indent) {
        out += head + "\n";
        head.clear();
    }
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = head.empty() ? std::string(indent, ' ') : head + std::string(indent - head.size(), ' ');
        out += line + std::string(text.substr(start, end - start)) + "\n";
        head.clear();
        start = end + 1;
    } while (start <= text.size());
    return out;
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
          summary + ".\n";
    if (!command.details.empty()) out += std::string(command.details) + "\n";
    out += "\nOptions:\n";
    for (const OptionInfo& option : allOptions()) {
        // Whole names only: --part must not match inside another name.
        const std::string names = " " + std::string(command.options) + " ";
        if (names.find(" " + std::string(option.longName) + " ") == std::string::npos) continue;
        out += indented("  " + optionLine(option), option.help, kOptionColumn);
    }
    out += "\nExit status: " + std::string(command.exitStatus) + ".\n";
    out += "\nExample:\n  " + std::string(command.example) + "\n";
    return out;
}

}  // namespace quorvel::cli
