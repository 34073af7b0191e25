// The commands that run on the chip in the socket: read, write, verify,
// blank, erase, id, lock, test. Each is one or two device commands of the
// host core, with the files around them.
#pragma once

#include "session.h"

namespace quorvel::cli {

// Runs options.command on a started session; returns the exit status.
int runChipCommand(Session& session, TerminalProgress& progress);

}  // namespace quorvel::cli
