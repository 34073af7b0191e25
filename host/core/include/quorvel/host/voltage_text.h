// Voltages as the program shows them everywhere: the status panes, the
// Device options lists, the CLI's tables and messages.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::host {

// Tenths of a volt in the board's half-volt steps: whole volts, a point and
// 5 or 0 ("4.5", "12.0"). A value between steps shows as the half step it
// lies in (127 as "12.5"), so a value that formats like a table entry
// selects that entry.
std::string formatVoltage(std::uint16_t tenths);

} // namespace quorvel::host
