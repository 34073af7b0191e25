// write IMAGE --repeat: a production run on the host core's loop, with the
// terminal as its "next chip" prompt; with --board given more than once,
// one quorvel-cli per board, all at the same time.
#pragma once

#include <optional>
#include <string>

#include "arguments.h"
#include "quorvel/host/production.h"
#include "session.h"

namespace quorvel::cli {

// The run's options, checked.
struct ProductionOptions {
    std::string image;
    unsigned count = 0;  // 0: until q, Ctrl-D or Ctrl-C
    std::optional<host::SerialNumbering> serial;
    host::SerialFormat serialFormat;
    std::string log;
    std::string board;  // how this process's board is named in its lines; empty: the only one
    bool eraseFirst = false;
    bool verify = true;
};

// "" and out filled, or the usage error.
std::string productionOptions(const Options& options, ProductionOptions& out);

// The environment variable that names a board's process of a run on several boards.
inline constexpr const char* kRunBoardVariable = "QUORVEL_RUN_BOARD";

// One board, on a started session.
int runProductionCommand(Session& session, TerminalProgress& progress);

// Several boards: quorvel-cli once per --board with that board's ini, the
// lines typed here handed to every one of them; the highest exit status.
int runProductionBoards(const Options& options, int argc, const char* const* argv);

}  // namespace quorvel::cli
