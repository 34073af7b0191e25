#include "quorvel/host/device_commands.h"

#include <cstdio>

#include "quorvel/host/host.h"
#include "quorvel/host/realtime.h"
#include "quorvel/host/services.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::host {

const DeviceCommand* deviceCommandByCode(int code) {
    for (const DeviceCommand& command : kDeviceCommands)
        if (command.code == code) return &command;
    return nullptr;
}

const DeviceCommand* deviceCommandById(int commandId) {
    for (const DeviceCommand& command : kDeviceCommands)
        if (command.commandId == commandId) return &command;
    return nullptr;
}

bool commandEnabled(const Host& host, int code) {
    if (!deviceCommandByCode(code) || !host.moduleBound() || !host.driverBound()) return false;
    return host.cb().supported[code] != 0;
}

namespace {

void report(ResultReport kind, int result, const ControlBlock& cb) {
    // The module has said that the socket is empty; a second text would only repeat it.
    if (result == QV_NOT_INSERTED && kind != ResultReport::Identifier) return;
    switch (kind) {
    case ResultReport::None:
        break;
    case ResultReport::ReadError:
        if (result) ShowResult("Read error: %X", result);
        break;
    case ResultReport::WriteError:
        if (result)
            ShowResult("Error Write %X\r\nAddress:%08X byte:%2X", result, cb.adr, cb.value);
        break;
    case ResultReport::CompareError:
        if (result) ShowResult("Compare error: %X", result);
        if (cb.value) serviceMessage(QV_MB_OK, "%i Errors", static_cast<int>(cb.value));
        break;
    case ResultReport::NotBlank:
        if (result) ShowResult("Chip not blanked at %06X", cb.adr);
        break;
    case ResultReport::EraseError:
        if (result) ShowResult("Erase error: %X", result);
        break;
    case ResultReport::Identifier:
        serviceMessage(QV_MB_OK, "ID: %08X", cb.value);
        break;
    case ResultReport::LockError:
        if (result) ShowResult("Lock error: %X", result);
        break;
    }
}

// Reads the identifier before a command that changes the chip. 0 to go on;
// else the command's result: the socket is empty, or the chip is another one
// and the user (or the caller) does not go on.
int checkIdentifier(Host& host, int code, IdMismatch onMismatch) {
    const ChipEntry* chip = host.currentChip();
    if (onMismatch == IdMismatch::Ignore || !checksIdentifier(code) || !chip || !chip->id) return 0;
    if (!commandEnabled(host, QV_CMD_READ_ID)) return 0;
    const std::optional<int> read = host.callModule(QV_CMD_READ_ID);
    // A module that could not read it fails the command itself the same way.
    if (!read || *read != 0) return 0;
    const std::uint32_t found = host.cb().value;
    if (found == *chip->id) return 0;
    if (identifierOfEmptySocket(found)) {
        // A part that does not answer this row's identification reads the
        // same as an empty socket, so the text names both.
        ShowResult("%s", noChipAnswersText(found, *chip).c_str());
        return QV_NOT_INSERTED;
    }
    if (onMismatch == IdMismatch::Refuse) return kCommandWrongChip;
    const std::string question = wrongChipText(found, *chip) + "\r\nGo on anyway?";
    if (platform::messageBox(question, QV_MB_YESNO | QV_MB_ICONQUESTION) == QV_IDYES) return 0;
    return kCommandWrongChip;
}

} // namespace

bool checksIdentifier(int code) { return code == QV_CMD_WRITE || code == QV_CMD_ERASE || code == QV_CMD_LOCK; }

bool identifierOfEmptySocket(std::uint32_t id) {
    bool pulledUp = false;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t byte = (id >> shift) & 0xFF;
        if (byte != 0x00 && byte != 0xFF) return false;
        pulledUp = pulledUp || byte == 0xFF;
    }
    return pulledUp;
}

std::string wrongChipText(std::uint32_t found, const ChipEntry& chip) {
    char text[128];
    std::snprintf(text, sizeof text, "Wrong chip: the ID reads %08X, %s has %08X", found, chip.name.c_str(),
                  chip.id.value_or(0));
    return text;
}

std::string noChipAnswersText(std::uint32_t found, const ChipEntry& chip) {
    return "No chip answers in the socket: the ID reads " + identifierText(found) +
           " (the socket is empty, or it holds another part than " + chip.name + ")";
}

std::optional<int> callDeviceModule(Host& host, int code) {
    const RealtimeCommand realtime(host.profile().getInt(kRealtimeSection, kRealtimeKey, 0) != 0);
    return host.callModule(static_cast<std::uint16_t>(code));
}

int runDeviceCommand(Host& host, int code, StatusSink& status, IdMismatch onMismatch) {
    const DeviceCommand* command = deviceCommandByCode(code);
    if (!command || !commandEnabled(host, code)) return kCommandRefused;

    if (code == QV_CMD_WRITE && host.settings().conformation != 0 &&
        platform::messageBox(kConfirmWriteText, QV_MB_OKCANCEL) != QV_IDOK)
        return kCommandDeclined;

    if (command->statusText) status.setStatus(command->statusText);
    std::optional<int> result;
    platform::Clock& clock = platform::clock();
    const std::uint64_t start = clock.now();
    // Before the identifier check too: a stopped command must not be told
    // with the cancel of the one before.
    forgetProgressCancel();
    if (const int stopped = checkIdentifier(host, code, onMismatch); stopped != 0) {
        result = stopped;
    } else {
        result = callDeviceModule(host, code);
    }
    const std::uint64_t ticks = clock.now() - start;
    if (!result) return kCommandRefused;
    if (*result >= 0) report(command->report, *result, host.cb());
    // A window the module left open would keep the main window disabled.
    closeProgress();
    status.commandEnded(*command, outcomeText(*command, *result, host.cb(), progressCancel(), ticks, clock.frequency()));
    if (*result == 0 && progressCancel().cancelled) return kCommandCancelled;
    return *result;
}

namespace {

// "Blank check" from "Blank check\tF8".
std::string commandName(const DeviceCommand& command) {
    const std::string_view text = command.menuText;
    return std::string(text.substr(0, text.find('\t')));
}

std::string hex(std::uint32_t v, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

// Tenths of a second, without the locale's decimal point.
std::string duration(std::uint64_t ticks, std::uint64_t frequency) {
    const std::uint64_t tenths = frequency ? ticks * 10 / frequency : 0;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// The commands that go over the whole chip.
bool coversTheChip(ResultReport kind) {
    switch (kind) {
    case ResultReport::ReadError: case ResultReport::WriteError: case ResultReport::CompareError:
    case ResultReport::NotBlank: case ResultReport::EraseError: return true;
    default: return false;
    }
}

} // namespace

std::string outcomeText(const DeviceCommand& command, int result, const ControlBlock& cb,
                        const ProgressCancel& cancel, std::uint64_t ticks, std::uint64_t frequency) {
    const std::string name = commandName(command);
    if (cancel.cancelled) {
        const std::uint64_t percent = cancel.end ? std::uint64_t(cancel.position) * 100 / cancel.end : 0;
        return name + " cancelled at " + std::to_string(percent) + "%";
    }
    if (result == kCommandWrongChip) return name + " not done: the socket holds another chip";
    if (result == QV_NOT_INSERTED) return name + " failed: no chip in the socket";
    const std::string error = "error " + hex(std::uint32_t(result), 1);
    switch (command.report) {
    case ResultReport::WriteError:
        if (result) return name + " failed: " + error + " at " + hex(cb.adr, 8);
        break;
    case ResultReport::CompareError:
        if (result) return name + " failed: " + error;
        if (cb.value) return name + " failed: " + std::to_string(int(cb.value)) + " differences";
        break;
    case ResultReport::NotBlank:
        if (result) return name + " failed: not blank at " + hex(cb.adr, 6);
        break;
    case ResultReport::Identifier:
        if (result) return name + " failed: " + error;
        return name + ": " + hex(cb.value, 8);
    default:
        if (result) return name + " failed: " + error;
        break;
    }
    if (coversTheChip(command.report))
        return name + " done: " + std::to_string(cb.size) + " bytes in " + duration(ticks, frequency);
    return name + " done in " + duration(ticks, frequency);
}

} // namespace quorvel::host
