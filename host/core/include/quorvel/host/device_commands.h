// The nine device commands (Read ... Unlock): one dmain call each, with the
// host's confirmation, status texts and result reports around it. The GUI's
// menu handlers and the CLI both run them through runDeviceCommand().
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quorvel/host/services.h"

namespace quorvel::host {

class Host;
struct ChipEntry;

// How the host reports a command's result.
enum class ResultReport {
    None,          // nothing, whatever the result (Test, Unlock)
    ReadError,     // result != 0: ShowResult "Read error: %X"
    WriteError,    // result != 0: ShowResult "Error Write %X\r\nAddress:%08X byte:%2X"
    CompareError,  // result != 0: ShowResult "Compare error: %X"; value != 0: "%i Errors"
    NotBlank,      // result != 0: ShowResult "Chip not blanked at %06X" with adr
    EraseError,    // result != 0: ShowResult "Erase error: %X"
    Identifier,    // always: "ID: %08X" with value
    LockError,     // result != 0: ShowResult "Lock error: %X"
};

struct DeviceCommand {
    int code;                // ControlBlock cmd
    int commandId;           // menu / toolbar command id
    const char* menuText;
    const char* statusText;  // nullptr: the status pane is left alone
    ResultReport report;
};

inline constexpr std::array<DeviceCommand, 9> kDeviceCommands{{
    {2, 32782, "Read\tF5", "Reading ...", ResultReport::ReadError},
    {5, 32783, "Write\tF6", "Writing ...", ResultReport::WriteError},
    {3, 32784, "Compare\tF7", "Comparing ...", ResultReport::CompareError},
    {4, 32785, "Blank check\tF8", "Blank Checking ...", ResultReport::NotBlank},
    {7, 32786, "Erase", "Erasing ...", ResultReport::EraseError},
    {8, 32787, "Read ID", nullptr, ResultReport::Identifier},
    {9, 32788, "Test", "Testing ...", ResultReport::None},
    {10, 32789, "Lock", nullptr, ResultReport::LockError},
    {11, 32790, "Unlock", nullptr, ResultReport::None},
}};

inline constexpr std::string_view kReadyText = "Ready";
inline constexpr std::string_view kConfirmWriteText = "Are you sure ?";

// nullptr when the code / id is not a device command.
const DeviceCommand* deviceCommandByCode(int code);
const DeviceCommand* deviceCommandById(int commandId);

// How a command ended, in one line: "Write done: 32768 bytes in 1.5 s",
// "Write cancelled at 25%", "Write failed: error 105 at 00001234".
std::string outcomeText(const DeviceCommand& command, int result, const ControlBlock& cb,
                        const ProgressCancel& cancel, std::uint64_t ticks, std::uint64_t frequency);

// Where the status texts go: the status bar's message pane, a terminal.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setStatus(std::string_view text) = 0;
    // After dmain returned and its result was reported: the text of how it
    // ended. By default the idle text, where the command had a status text.
    virtual void commandEnded(const DeviceCommand& command, std::string_view outcome) {
        (void)outcome;
        if (command.statusText) setStatus(kReadyText);
    }
};

// Enabled exactly when a module and a driver are bound and the module's
// supported flag for the code is not 0.
bool commandEnabled(const Host& host, int code);

// runDeviceCommand() results that are not dmain results.
inline constexpr int kCommandRefused = INT_MIN;        // disabled or unknown: nothing happened
inline constexpr int kCommandDeclined = INT_MIN + 1;   // "Are you sure ?" answered Cancel
inline constexpr int kCommandCancelled = INT_MIN + 2;  // the module returned 0 after a step answered a cancel
inline constexpr int kCommandWrongChip = INT_MIN + 3;  // the identifier check stopped the command

// Write, Erase and Lock first read the identifier (the module's Read ID)
// when the current chip's row has one. What a different identifier does:
enum class IdMismatch {
    Ask,     // "Go on anyway?" with Yes and No; No stops with kCommandWrongChip
    Refuse,  // stop with kCommandWrongChip and show nothing: the caller says why
    Ignore,  // no identifier check at all
};

// True for the codes that check the identifier first.
bool checksIdentifier(int code);
// An identifier that no chip gives: every byte is 0x00 or 0xFF and one at
// least 0xFF, as the board's pulled-up data lines read in an empty socket
// (no manufacturer code is 0x00 or 0xFF).
bool identifierOfEmptySocket(std::uint32_t id);
// "Wrong chip: the ID reads 0013001F, Am29F040B has 00A40001"
std::string wrongChipText(std::uint32_t found, const ChipEntry& chip);
// No chip answers: "No chip answers in the socket: the ID reads 00FF00FF (the
// socket is empty, or it holds another part than 27C256)"; told before a
// command that changes the chip and by Read ID.
std::string noChipAnswersText(std::uint32_t found, const ChipEntry& chip);

// dmain with a device command's code, in the scheduling the settings ask for
// (realtime); nullopt when nothing was sent. No confirmation, status or report:
// runDeviceCommand() and Detect add their own.
std::optional<int> callDeviceModule(Host& host, int code);

// The whole host side of one command: confirmation before Write when
// conformation is set, status text, the identifier check, dmain, the result
// report, and the outcome to the sink (commandEnded). Returns dmain's result,
// or one of the values above; an empty socket found by the identifier check
// gives 0x104 (QV_NOT_INSERTED) after "No chip answers in the socket: the ID
// reads %08X (the socket is empty, or it holds another part than %s)".
int runDeviceCommand(Host& host, int code, StatusSink& status, IdMismatch onMismatch = IdMismatch::Ask);

} // namespace quorvel::host
