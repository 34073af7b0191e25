// The help texts of quorvel-cli, made from the command table.
#pragma once

#include <string>

#include "command_table.h"

namespace quorvel::cli {

std::string globalHelp();                          // the commands, one line each
std::string commandHelp(const CommandInfo& command);  // synopsis, options, exit status, example
std::string optionLine(const OptionInfo& option);  // "-m, --module NAME"

}  // namespace quorvel::cli
