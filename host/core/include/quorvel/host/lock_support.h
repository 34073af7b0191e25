// Lock chip by chip: whether the current chip's row lets the module's Lock
// run, why not, and the note for a lockable part that reads all FF, which a
// lock may cause as well as an empty array.
#pragma once

#include <string>

namespace quorvel::host {

class Host;

// False only when the module offers Lock by row (QV_SUPPORTED_BY_ROW) and
// the current chip's row has no lock= (or there is no current chip).
bool lockAllowedByRow(const Host& host);

// Why Lock is not offered for the current chip, in one line; empty when it
// is, or when the module has no Lock at all.
std::string lockRefusalText(const Host& host);

// After a command that ended with result: for a chip whose lock can stop it
// being read (lock=readout), the note that it may be locked when it reads
// all FF: a blank check that passed, a read that gave only FF, a byte of a
// write that read back FF. Empty otherwise.
std::string mayBeLockedNote(Host& host, int code, int result);

} // namespace quorvel::host
