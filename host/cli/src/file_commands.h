// The commands that need no board: modules, chips, convert, init.
#pragma once

#include <string>

#include "session.h"

namespace quorvel::cli {

int listModules(Session& session);
int listChips(Session& session);
int convertImage(Session& session, bool haveIni);

// Writes a starter ini at iniPath for the drivers and modules found beside
// the program (installed or staged); with options.virtualChip, set up for
// the virtual board with that chip.
int initSettings(const Options& options, const std::string& iniPath);

}  // namespace quorvel::cli
