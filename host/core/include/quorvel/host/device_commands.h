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
#include "quorvel/module_abi.h"
#include "quorvel/host/write_check.h"

namespace quorvel::host {

class Host;
struct ChipEntry;
class ChipList;

// How the host reports a command's result. Each failure box keeps the first
// line(s) below and gains one that says what the result means and what to
// do (result_meanings.h): the address, the chip's and the expected byte for
// 105, the byte found for a chip that is not blank.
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
    int code;                // ControlBlock cmd: QV_CMD_*
    const char* name;        // "Blank check": in status texts, outcomes and questions
    const char* statusText;  // nullptr: the status pane is left alone
    ResultReport report;
};

inline constexpr std::array<DeviceCommand, 9> kDeviceCommands{{
    {.code = QV_CMD_READ, .name = "Read", .statusText = "Reading ...", .report = ResultReport::ReadError},
    {.code = QV_CMD_WRITE, .name = "Write", .statusText = "Writing ...", .report = ResultReport::WriteError},
    {.code = QV_CMD_COMPARE, .name = "Compare", .statusText = "Comparing ...", .report = ResultReport::CompareError},
    {.code = QV_CMD_BLANK, .name = "Blank check", .statusText = "Blank Checking ...", .report = ResultReport::NotBlank},
    {.code = QV_CMD_ERASE, .name = "Erase", .statusText = "Erasing ...", .report = ResultReport::EraseError},
    {.code = QV_CMD_READ_ID, .name = "Read ID", .statusText = nullptr, .report = ResultReport::Identifier},
    {.code = QV_CMD_TEST, .name = "Test", .statusText = "Testing ...", .report = ResultReport::None},
    {.code = QV_CMD_LOCK, .name = "Lock", .statusText = nullptr, .report = ResultReport::LockError},
    {.code = QV_CMD_UNLOCK, .name = "Unlock", .statusText = nullptr, .report = ResultReport::None},
}};

inline constexpr std::string_view kReadyText = "Ready";
inline constexpr std::string_view kConfirmWriteText = "Are you sure ?";
// The status while Write reads the chip before its first pulse.
inline constexpr std::string_view kCheckingText = "Checking the chip ...";

// nullptr when the code is not a device command.
const DeviceCommand* deviceCommandByCode(int code);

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
    // One line of the host about the command under way that is no error
    // ("the ID reads ..., a code no listed part has"); by default a line of
    // platform::tellUser.
    virtual void note(std::string_view text);
    // Before a write's first pulse: "the chip already holds N of M bytes".
    // By default a note; a sink that shows the outcome text, which counts
    // the held bytes of a write that succeeds, need not tell it again.
    virtual void held(std::string_view text) { note(text); }
};

// Enabled exactly when a module and a driver are bound and the module's
// supported flag for the code is not 0.
bool commandEnabled(const Host& host, int code);

// runDeviceCommand() results that are not dmain results.
inline constexpr int kCommandRefused = INT_MIN;        // disabled or unknown: nothing happened
inline constexpr int kCommandDeclined = INT_MIN + 1;   // "Are you sure ?" answered Cancel
inline constexpr int kCommandCancelled = INT_MIN + 2;  // the module returned 0 after a step answered a cancel
inline constexpr int kCommandWrongChip = INT_MIN + 3;  // the identifier check stopped the command
inline constexpr int kCommandImageDoesNotFit = INT_MIN + 4;  // Write: the chip cannot take the image; nothing written
inline constexpr int kCommandAlreadyHeld = INT_MIN + 5;      // Write: the chip holds the image already; nothing written

// Write, Erase and Lock first read the identifier (the module's Read ID)
// when the current chip's row has one, or is a generic row with Vid: a
// generic row goes on for the identifier of any maker row of its size and,
// with a note, for one no row has. What a different identifier does:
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
// "Wrong chip: the ID reads 0013001F, Am29F040B has 00A40001"; for a
// generic row, the listed part the identifier belongs to and the size the
// row takes ("... 003D0020, M27C512's (64 KB), and 27C256 takes a 32 KB part").
std::string wrongChipText(std::uint32_t found, const ChipEntry& chip, const ChipList& list);
// A generic row before an identifier no listed part has: "the ID reads
// 12345678, a code no listed part has: going on as a 27C256 (32 KB)".
std::string unknownIdentifierText(std::uint32_t found, const ChipEntry& chip);
// 32768 as "32 KB", 1048576 as "1 MB".
std::string sizeText(std::uint32_t bytes);

// How Write goes on when the check before its first pulse finds bytes the
// chip cannot take as it is.
enum class EraseFirst {
    Ask,  // an erasable part: "Erase ... first, then write?"; else a box says why not
    Yes,  // an erasable part is erased first (the CLI's --erase); else as No
    No,   // stop with kCommandImageDoesNotFit and show nothing: the caller says why
};

// What a command that changes the chip is about, and what its check found.
struct ChangeRequest {
    std::string source;  // the image's file, named in the question; empty: the image
    EraseFirst eraseFirst = EraseFirst::Ask;
    // false: Write goes to the module at once, without the read before it
    // (the tests of a module's own per-byte checks, forcewr and checkwr).
    bool readFirst = true;
    std::optional<ImageFit> fit;  // out: the last check before the write
    bool erased = false;          // out: Write erased the chip first
};

// The question before Write, Erase and Lock: "Are you sure ?" and a line
// naming the command, the chip and the file.
std::string changeQuestion(int code, const std::string& chip, const ChangeRequest& request);
// No chip answers: "No chip answers in the socket: the ID reads 00FF00FF (the
// socket is empty, or it holds another part than 27C256)"; told before a
// command that changes the chip and by Read ID.
std::string noChipAnswersText(std::uint32_t found, const ChipEntry& chip);

// dmain with a device command's code, in the scheduling the settings ask for
// (realtime); nullopt when nothing was sent. No confirmation, status or report:
// runDeviceCommand() and Detect add their own.
std::optional<int> callDeviceModule(Host& host, int code);

// The whole host side of one command: confirmation before Write, Erase and
// Lock when conformation is set, status text, the identifier check, for Write
// the check of the chip against the image (one Read into a scratch image;
// see ChangeRequest), dmain, the result
// report, and the outcome to the sink (commandEnded). Returns dmain's result,
// or one of the values above; an empty socket found by the identifier check
// gives 0x104 (QV_NOT_INSERTED) after "No chip answers in the socket: the ID
// reads %08X (the socket is empty, or it holds another part than %s)".
int runDeviceCommand(Host& host, int code, StatusSink& status, IdMismatch onMismatch = IdMismatch::Ask,
                     ChangeRequest* request = nullptr);

} // namespace quorvel::host
