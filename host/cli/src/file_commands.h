// The commands that need no chip command: modules, chips, convert, init,
// doctor, and uv-erase on the virtual board.
#pragma once

#include <string>

#include "session.h"

namespace quorvel::cli {

int listModules(Session& session);
int listChips(Session& session);
int convertImage(Session& session, bool haveIni);
// hash FILE: its CRC-32 and SHA-1 (--hash: MD5 and SHA-256) on stdout.
int hashImage(Session& session, bool haveIni);

// Writes a starter ini at iniPath for the drivers and modules found beside
// the program (installed or staged); with options.virtualChip, set up for
// the virtual board with that chip.
int initSettings(const Options& options, const std::string& iniPath);

// The port checks of the machine, the settings and the board: 0 all passed,
// 1 a check failed, 2 the checks could not run (a busy board).
int runDoctor(Session& session, bool haveIni);

// Blanks the UV-EPROM in the virtual board's socket, as a UV eraser would;
// folder is the working folder, whose quorvel.ini configures the board.
int eraseVirtualUvChip(Session& session, const std::string& folder);

}  // namespace quorvel::cli
