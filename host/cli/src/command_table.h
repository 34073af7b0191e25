// The commands and options of quorvel-cli in one place: the parser, the
// help texts, the man pages and the shell completion are all made from it.
#pragma once

#include <span>
#include <string_view>

namespace quorvel::cli {

struct OptionInfo {
    std::string_view shortName;  // "-m", or empty
    std::string_view longName;   // "--module"
    std::string_view value;      // "NAME"; empty: a flag
    std::string_view help;       // lines separated by '\n'
    std::string_view completes;  // what the value completes to: "module", "chip", "file", "on|off", ...
};

struct CommandInfo {
    std::string_view name;
    std::string_view operands;   // " FILE", " IN OUT", ""
    unsigned minOperands, maxOperands;
    std::string_view summary;    // one line for the command list
    std::string_view details;    // more lines for help COMMAND and the man page; may be empty
    std::string_view options;    // long names, space-separated, of the options it takes
    std::string_view exitStatus;
    std::string_view example;
};

std::span<const OptionInfo> allOptions();
std::span<const CommandInfo> allCommands();
const CommandInfo* findCommand(std::string_view name);
const OptionInfo* findOption(std::string_view name);  // by short or long name

}  // namespace quorvel::cli
