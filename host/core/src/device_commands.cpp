#include "quorvel/host/device_commands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "quorvel/host/chip_list.h"
#include "quorvel/host/host.h"
#include "quorvel/host/lock_support.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/host/result_meanings.h"
#include "quorvel/host/realtime.h"
#include "quorvel/host/services.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::host {

const DeviceCommand* deviceCommandByCode(int code) {
    for (const DeviceCommand& command : kDeviceCommands)
        if (command.code == code) return &command;
    return nullptr;
}

bool commandEnabled(const Host& host, int code) {
    if (!deviceCommandByCode(code) || !host.moduleBound() || !host.driverBound()) return false;
    if (code == QV_CMD_LOCK && !lockAllowedByRow(host)) return false;
    return host.cb().supported[code] != 0;
}

namespace {

// The host's own report box: the progress window closes first.
void showResultText(const std::string& text) {
    closeProgress();
    platform::messageBox(text, QV_MB_OK);
}

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = formatMessage(format, args);
    va_end(args);
    return text;
}

// The first line as it always was, and the meaning of the result under it.
std::string withMeaning(std::string first, int result) {
    const std::string meaning = resultMeaningLine(result);
    return meaning.empty() ? first : first + "\r\n" + meaning;
}

std::uint8_t erasedByte(const Host& host) { return static_cast<std::uint8_t>(host.cb().emptyval & 0xFF); }

void report(ResultReport kind, int result, const Host& host) {
    const ControlBlock& cb = host.cb();
    // The module has said that the socket is empty; a second text would only repeat it.
    if (result == QV_NOT_INSERTED && kind != ResultReport::Identifier) return;
    const bool erasable = commandEnabled(host, QV_CMD_ERASE);
    switch (kind) {
    case ResultReport::None:
        break;
    case ResultReport::ReadError:
        if (result) showResultText(withMeaning(printed("Read error: %X", result), result));
        break;
    case ResultReport::WriteError:
        if (result == QV_PROGRAM_FAILED) {
            const auto expected = static_cast<std::uint8_t>(serviceGetByte(cb.adr));
            showResultText(printed("Error Write %X\r\nAddress:%08X byte:%2X", result, cb.adr, cb.value) + "\r\n" +
                           programFailedLine(cb.adr, static_cast<std::uint8_t>(cb.value), expected, erasedByte(host),
                                             erasable));
        } else if (result) {
            showResultText(withMeaning(printed("Error Write %X\r\nAddress:%08X byte:%2X", result, cb.adr, cb.value),
                                       result));
        }
        break;
    case ResultReport::CompareError:
        if (result) showResultText(withMeaning(printed("Compare error: %X", result), result));
        if (cb.value) serviceMessage(QV_MB_OK, "%i Errors", static_cast<int>(cb.value));
        break;
    case ResultReport::NotBlank:
        if (result == QV_NOT_BLANK)
            showResultText(printed("Chip not blanked at %06X", cb.adr) + "\r\n" +
                           notBlankLine(cb.adr, static_cast<std::uint8_t>(cb.value), erasedByte(host), erasable));
        else if (result)
            showResultText(withMeaning(printed("Chip not blanked at %06X", cb.adr), result));
        break;
    case ResultReport::EraseError:
        // An erase that left a byte says where (adr is set before the call).
        if (result == QV_ERASE_FAILED && cb.adr < cb.size)
            showResultText(withMeaning(printed("Erase error: %X\r\nNot erased at %06X", result, cb.adr), result));
        else if (result)
            showResultText(withMeaning(printed("Erase error: %X", result), result));
        break;
    case ResultReport::Identifier:
        // The pull-ups of an empty socket are no identifier: a failure, told as one.
        if (result == 0 && identifierOfEmptySocket(cb.value) && host.currentChip())
            serviceMessage(QV_MB_OK | QV_MB_ICONWARNING, "ID: %08X\r\n%s", cb.value,
                           noChipAnswersText(cb.value, *host.currentChip()).c_str());
        else
            serviceMessage(QV_MB_OK, "ID: %08X", cb.value);
        break;
    case ResultReport::LockError:
        if (result) showResultText(withMeaning(printed("Lock error: %X", result), result));
        break;
    }
}

// The first maker row of the list with this identifier and size (size 0: any).
const ChipEntry* listedPartWith(const ChipList& list, std::uint32_t id, std::uint32_t size) {
    for (const ChipEntry& row : list.chips())
        if (!isGenericRow(row) && row.id == id && (size == 0 || row.size == size)) return &row;
    return nullptr;
}

// Reads the identifier before a command that changes the chip. 0 to go on;
// else the command's result: the socket is empty, or the chip is another one
// and the user (or the caller) does not go on.
int checkIdentifier(Host& host, int code, IdMismatch onMismatch, StatusSink& status) {
    const ChipEntry* chip = host.currentChip();
    if (onMismatch == IdMismatch::Ignore || !checksIdentifier(code) || !chip) return 0;
    // A generic row knows its parts by the list's maker rows; without Vid
    // there is nothing to read.
    const bool generic = isGenericRow(*chip) && chip->vid != 0;
    if (!chip->id && !generic) return 0;
    if (!commandEnabled(host, QV_CMD_READ_ID)) return 0;
    const std::optional<int> read = host.callModule(QV_CMD_READ_ID);
    // A module that could not read it fails the command itself the same way.
    if (!read || *read != 0) return 0;
    const std::uint32_t found = host.cb().value;
    if (chip->id && found == *chip->id) return 0;
    if (identifierOfEmptySocket(found)) {
        // A part that does not answer this row's identification reads the
        // same as an empty socket, so the text names both.
        ShowResult("%s", noChipAnswersText(found, *chip).c_str());
        return QV_NOT_INSERTED;
    }
    if (generic) {
        if (listedPartWith(host.chips(), found, chip->size)) return 0;
        if (!listedPartWith(host.chips(), found, 0)) {
            status.note(unknownIdentifierText(found, *chip));
            return 0;
        }
    }
    if (onMismatch == IdMismatch::Refuse) return kCommandWrongChip;
    const std::string question = wrongChipText(found, *chip, host.chips()) + "\r\nGo on anyway?";
    if (platform::messageBox(question, QV_MB_YESNO | QV_MB_ICONQUESTION) == QV_IDYES) return 0;
    return kCommandWrongChip;
}

} // namespace

void StatusSink::note(std::string_view text) { platform::tellUser(text); }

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

std::string wrongChipText(std::uint32_t found, const ChipEntry& chip, const ChipList& list) {
    char text[160];
    if (isGenericRow(chip)) {
        const ChipEntry* part = listedPartWith(list, found, 0);
        std::snprintf(text, sizeof text, "Wrong chip: the ID reads %08X, %s's (%s), and %s takes a %s part", found,
                      part ? part->name.c_str() : "another part", part ? sizeText(part->size).c_str() : "?",
                      chip.name.c_str(), sizeText(chip.size).c_str());
        return text;
    }
    std::snprintf(text, sizeof text, "Wrong chip: the ID reads %08X, %s has %08X", found, chip.name.c_str(),
                  chip.id.value_or(0));
    return text;
}

std::string unknownIdentifierText(std::uint32_t found, const ChipEntry& chip) {
    return "the ID reads " + identifierText(found) + ", a code no listed part has: going on as a " + chip.name +
           " (" + sizeText(chip.size) + ")";
}

std::string sizeText(std::uint32_t bytes) {
    if (bytes >= 1048576 && bytes % 1048576 == 0) return std::to_string(bytes / 1048576) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string noChipAnswersText(std::uint32_t found, const ChipEntry& chip) {
    return "No chip answers in the socket: the ID reads " + identifierText(found) +
           " (the socket is empty, or it holds another part than " + chip.name + ")";
}

std::optional<int> callDeviceModule(Host& host, int code) {
    const RealtimeCommand realtime(host.profile().getInt(kRealtimeSection, kRealtimeKey, 0) != 0);
    return host.callModule(static_cast<std::uint16_t>(code));
}

std::string changeQuestion(int code, const std::string& chip, const ChangeRequest& request) {
    const std::string source = request.source.empty() ? std::string("the image") : request.source;
    std::string what;
    switch (code) {
    case QV_CMD_WRITE:
        what = "Write " + source + " to the " + chip;
        if (request.eraseFirst == EraseFirst::Yes) what += ", erasing it first if it cannot take the image as it is";
        break;
    case QV_CMD_ERASE: what = "Erase the " + chip; break;
    case QV_CMD_LOCK: what = "Lock the " + chip; break;
    default: what = chip; break;
    }
    return std::string(kConfirmWriteText) + "\r\n" + what;
}

namespace {

bool changesTheChip(int code) { return code == QV_CMD_WRITE || code == QV_CMD_ERASE || code == QV_CMD_LOCK; }

std::string chipName(const Host& host) {
    const ChipEntry* chip = host.currentChip();
    return chip ? chip->name : std::string("chip");
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// One Read of the bound module into a scratch image, so that the image the
// user works on stays as it is; then the chip against that image.
int readAndCompare(Host& host, ImageFit& fit) {
    const std::uint32_t size = host.cb().size;
    const std::uint8_t erased = erasedByte(host);
    ImageBuffer chip(size, erased);
    ImageOwner* owner = serviceImageOwner();
    setServiceImageOwner(&chip);
    const std::optional<int> read = callDeviceModule(host, QV_CMD_READ);
    setServiceImageOwner(owner);
    closeProgress();
    if (!read) return kCommandRefused;
    if (*read != 0) return *read;
    std::vector<std::uint8_t> image(size, erased);
    const std::uint32_t have = owner ? std::min(owner->imageSize(), size) : 0;
    for (std::uint32_t a = 0; a < have; ++a) image[a] = static_cast<std::uint8_t>(owner->getByte(a));
    fit = compareForWrite(chip.bytes().data(), image.data(), size, erased);
    return 0;
}

bool readsFirst(const Host& host, int code, const ChangeRequest& change) {
    return code == QV_CMD_WRITE && change.readFirst && commandEnabled(host, QV_CMD_READ);
}

// Write with the check before its first pulse. kind: how a failure of this
// call is reported (a Read or an Erase on the way fails as itself).
int checkedWrite(Host& host, StatusSink& status, ChangeRequest& change, ResultReport& kind) {
    const bool erasable = commandEnabled(host, QV_CMD_ERASE);
    if (readsFirst(host, QV_CMD_WRITE, change)) {
        for (int pass = 0;; ++pass) {
            if (pass > 0) status.setStatus(kCheckingText);
            ImageFit fit;
            const int read = readAndCompare(host, fit);
            if (read != 0 || progressCancel().cancelled) {
                kind = ResultReport::ReadError;
                return read;
            }
            change.fit = fit;
            if (fit.allHeld()) return kCommandAlreadyHeld;
            if (fit.fits()) break;
            const std::string why = capitalised(cannotTakeText(fit));
            const bool mayErase = erasable && pass == 0 && change.eraseFirst != EraseFirst::No;
            if (mayErase && change.eraseFirst == EraseFirst::Ask &&
                platform::messageBox(why + ".\r\nErase the " + chipName(host) + " first, then write?",
                                     QV_MB_YESNO | QV_MB_ICONQUESTION) != QV_IDYES)
                return kCommandImageDoesNotFit;
            if (!mayErase) {
                if (change.eraseFirst == EraseFirst::Ask)
                    showResultText(why + ".\r\nNothing was written: " + eraseAdvice(erasable) + ".");
                return kCommandImageDoesNotFit;
            }
            status.setStatus("Erasing ...");
            const std::optional<int> erase = callDeviceModule(host, QV_CMD_ERASE);
            closeProgress();
            if (!erase || *erase != 0 || progressCancel().cancelled) {
                kind = ResultReport::EraseError;
                return erase.value_or(kCommandRefused);
            }
            change.erased = true;
        }
        if (change.fit->held) status.held(heldText(*change.fit));
    }
    status.setStatus("Writing ...");
    return callDeviceModule(host, QV_CMD_WRITE).value_or(kCommandRefused);
}

} // namespace

int runDeviceCommand(Host& host, int code, StatusSink& status, IdMismatch onMismatch, ChangeRequest* request) {
    ChangeRequest defaults;
    ChangeRequest& change = request ? *request : defaults;
    change.fit.reset();
    change.erased = false;
    const DeviceCommand* command = deviceCommandByCode(code);
    if (!command || !commandEnabled(host, code)) return kCommandRefused;

    if (changesTheChip(code) && host.settings().conformation != 0 &&
        platform::messageBox(changeQuestion(code, chipName(host), change), QV_MB_OKCANCEL | QV_MB_ICONQUESTION) !=
            QV_IDOK)
        return kCommandDeclined;

    if (command->statusText) status.setStatus(readsFirst(host, code, change) ? kCheckingText : command->statusText);
    std::optional<int> result;
    ResultReport kind = command->report;
    platform::Clock& clock = platform::clock();
    const std::uint64_t start = clock.now();
    // Before the identifier check too: a stopped command must not be told
    // with the cancel of the one before.
    forgetProgressCancel();
    if (const int stopped = checkIdentifier(host, code, onMismatch, status); stopped != 0) {
        result = stopped;
    } else if (code == QV_CMD_WRITE) {
        result = checkedWrite(host, status, change, kind);
    } else {
        if (code == QV_CMD_ERASE) host.cb().adr = UINT32_MAX; // no address unless the module names one
        result = callDeviceModule(host, code);
    }
    const std::uint64_t ticks = clock.now() - start;
    if (!result || *result == kCommandRefused) return kCommandRefused;
    if (*result >= 0) report(kind, *result, host);
    if (*result >= 0)
        if (const std::string note = mayBeLockedNote(host, code, *result); !note.empty())
            serviceMessage(QV_MB_OK | QV_MB_ICONINFORMATION, "%s", note.c_str());
    // A window the module left open would keep the main window disabled.
    closeProgress();
    std::string outcome = outcomeText(*command, *result, host.cb(), progressCancel(), ticks, clock.frequency());
    if (*result == 0 && change.fit && change.fit->held && !progressCancel().cancelled)
        outcome += ", " + groupedNumber(change.fit->held) + " of them held already";
    status.commandEnded(*command, outcome);
    if (*result == 0 && progressCancel().cancelled) return kCommandCancelled;
    return *result;
}

namespace {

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
    const std::string name = command.name;
    if (cancel.cancelled) {
        const std::uint64_t percent = cancel.end ? std::uint64_t(cancel.position) * 100 / cancel.end : 0;
        return name + " cancelled at " + std::to_string(percent) + "%";
    }
    if (result == kCommandWrongChip) return name + " not done: the socket holds another chip";
    if (result == kCommandImageDoesNotFit) return name + " not done: the chip cannot take the image";
    if (result == kCommandAlreadyHeld) return name + " not needed: the chip already holds the image";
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
    case ResultReport::EraseError:
        if (result == QV_ERASE_FAILED && cb.adr < cb.size) return name + " failed: " + error + " at " + hex(cb.adr, 6);
        if (result) return name + " failed: " + error;
        break;
    case ResultReport::Identifier:
        if (result) return name + " failed: " + error;
        if (identifierOfEmptySocket(cb.value)) return name + " failed: no chip answers (" + hex(cb.value, 8) + ")";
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
