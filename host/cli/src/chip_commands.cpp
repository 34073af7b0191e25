#include "chip_commands.h"

#include <cstdio>

#include "quorvel/image/rom_set_files.h"
#include "mismatch_report.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/detect.h"
#include "quorvel/host/device_commands.h"
#include "quorvel/host/lock_support.h"
#include "quorvel/host/write_check.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_hashes.h"
#include "quorvel/host/read_passes.h"
#include "production_command.h"

namespace quorvel::cli {

namespace {

struct ChipCommand {
    std::string_view name;
    int code;
};

constexpr ChipCommand kChipCommands[] = {
    {"read", QV_CMD_READ}, {"write", QV_CMD_WRITE}, {"verify", QV_CMD_COMPARE}, {"blank", QV_CMD_BLANK},
    {"erase", QV_CMD_ERASE}, {"id", QV_CMD_READ_ID}, {"lock", QV_CMD_LOCK}, {"test", QV_CMD_TEST},
};

class Runner {
public:
    Runner(Session& session, TerminalProgress& progress)
        : m_session(session), m_host(session.host()), m_progress(progress), m_options(session.options()) {}

    // One device command; nullopt (with the exit status in status) when it
    // did not run to an answer: refused, declined, cancelled or, for write,
    // stopped by the check before the first pulse.
    std::optional<int> device(int code, std::string_view what, int& status, const std::string& file = {}) {
        const host::IdMismatch onMismatch = m_options.ignoreId ? host::IdMismatch::Ignore : host::IdMismatch::Refuse;
        // A stop signal between two commands: the next one does not start.
        if (interruptRequested()) {
            status = kExitChipFailed;
            return std::nullopt;
        }
        m_change = host::ChangeRequest{};
        m_change.source = file;
        m_change.eraseFirst = m_options.eraseFirst ? host::EraseFirst::Yes : host::EraseFirst::No;
        const int result = host::runDeviceCommand(m_host, code, m_progress, onMismatch, &m_change);
        if (!m_session.virtualChipStored()) {
            status = kExitUsage;
            return std::nullopt;
        }
        status = kExitChipFailed;
        switch (result) {
        case host::kCommandRefused: {
            const bool uvPart = code == QV_CMD_ERASE && m_session.onVirtualBoard();
            const std::string noLock = code == QV_CMD_LOCK ? host::lockRefusalText(m_host) : std::string();
            if (!noLock.empty()) {
                reportError(std::string(what) + ": " + noLock);
                status = kExitUsage;
                return std::nullopt;
            }
            reportError(m_host.boundModule() + " cannot " + std::string(what) + " (" + m_session.chip().name + ")" +
                        (uvPart ? "; a UV-EPROM is erased by UV light: " + suggest(m_options, "uv-erase") +
                                      " does that on the virtual board"
                                : std::string()));
            status = kExitUsage;
            return std::nullopt;
        }
        case host::kCommandDeclined:
            reportError(std::string(what) + ": not confirmed, the chip is left as it is (--yes answers yes)");
            return std::nullopt;
        case host::kCommandImageDoesNotFit:
            reportCannotTake(file);
            return std::nullopt;
        case host::kCommandAlreadyHeld:
            reportInfo(m_options, std::string(what) + ": the chip already holds " + file + "; nothing written");
            status = kExitOk;
            return std::nullopt;
        case host::kCommandCancelled:
            reportError(std::string(what) + ": " + host::cancelledText(host::progressCancel()));
            return std::nullopt;
        case host::kCommandWrongChip:
            reportError(std::string(what) + ": " + host::wrongChipText(m_host.cb().value, m_session.chip(), m_host.chips()) +
                        " (--ignore-id goes on)");
            return std::nullopt;
        case QV_NOT_INSERTED:  // the module or the identifier check has said so
            return std::nullopt;
        default:
            break;
        }
        status = kExitOk;
        return result;
    }

    int read(const std::string& file) {
        const image::ImageFormat format = m_options.format.value_or(image::formatForSave(file));
        // Before the chip is read: a read that cannot be saved is wasted.
        if (const image::SaveResult check = image::checkSavable(file); !check.ok) {
            reportError(check.error);
            return kExitUsage;
        }
        for (const std::string& error : {terminalSaveError(file, format), offsetSaveError(m_options, format),
                                         imageSizeError(m_options, m_host.cb().size)})
            if (!error.empty()) {
                reportError(error);
                return kExitUsage;
            }
        if (int status = readPasses(); status != kExitOk) return status;
        const std::optional<image::RomLane> merge = m_options.mergeLane ? m_options.lane : std::nullopt;
        const image::SaveResult saved = image::saveChipImage(file, m_session.image().bytes(), format,
                                                        static_cast<std::uint8_t>(m_host.cb().emptyval), merge,
                                                        m_options.offset.value_or(0));
        if (!saved.ok) {
            reportError(saved.error);
            return kExitUsage;
        }
        reportInfo(m_options, "read " + std::to_string(m_session.image().bytes().size()) + " bytes into " + image::streamName(file, true) +
                                  image::laneSuffix(merge) + " (" + std::string(image::formatName(format)) + ")");
        reportHashes(m_session.image().bytes());
        return kExitOk;
    }

    // Read, --passes times; a byte that reads differently in any pass fails
    // the read. The chip's bytes are in the session's image afterwards.
    int readPasses() {
        std::vector<std::vector<std::uint8_t>> passes;
        for (unsigned pass = 0; pass < m_options.passes; ++pass) {
            int status = kExitOk;
            const std::optional<int> result = device(QV_CMD_READ, "read", status);
            if (!result) return status;
            if (*result != 0) return kExitChipFailed;
            if (m_options.passes > 1) passes.push_back(m_session.image().bytes());
        }
        const std::vector<host::UnstableByte> unstable = host::unstableBytes(passes);
        if (unstable.empty()) {
            if (m_options.passes > 1)
                reportInfo(m_options, "read " + std::to_string(m_options.passes) + " times: every pass the same");
            return kExitOk;
        }
        std::fputs(host::unstableReport(unstable).c_str(), stdout);
        std::fflush(stdout);
        reportError("read: " + std::to_string(unstable.size()) + (unstable.size() == 1 ? " byte" : " bytes") +
                    " read differently in " + std::to_string(m_options.passes) +
                    " passes (a dirty socket or a failing chip); nothing saved");
        return kExitChipFailed;
    }

    // The hashes ROM lists use, of what the chip holds.
    void reportHashes(const std::vector<std::uint8_t>& bytes) {
        reportInfo(m_options, image::hashesLine(image::romHashes(bytes, m_options.allHashes)));
    }

    int loadFile(const std::string& file) {
        const image::LoadResult loaded = loadImageFile(
            m_options, file, m_host.cb().size, static_cast<std::uint8_t>(m_host.cb().emptyval), m_options.format);
        if (!loaded.ok) return kExitUsage;
        m_session.image().setData(loaded.bytes);
        return kExitOk;
    }

    int write(const std::string& file) {
        if (int status = loadFile(file); status != kExitOk) return status;
        if (m_options.eraseFirst && !host::commandEnabled(m_host, QV_CMD_ERASE)) {
            reportError("--erase: " + m_host.boundModule() + " cannot erase the " + m_session.chip().name + " (" +
                        uvAdvice() + ")");
            return kExitUsage;
        }
        int status = kExitOk;
        const std::string shown = image::streamName(file, false) + image::laneSuffix(split());
        const std::optional<int> result = device(QV_CMD_WRITE, "write", status, shown);
        if (!result) return status;
        if (*result != 0) return kExitChipFailed;  // the host has said what it means
        reportInfo(m_options, "wrote " + shown + (m_change.erased ? " (erased first)" : ""));
        return m_options.verifyAfterWrite ? verifyImage(file) : kExitOk;
    }

    int verify(const std::string& file) {
        if (int status = loadFile(file); status != kExitOk) return status;
        return verifyImage(file);
    }

    // Compares the chip with the image; on a difference reads the chip back
    // to show the chip's bytes beside the file's.
    int verifyImage(const std::string& file) {
        host::ImageBuffer& image = m_session.image();
        const std::vector<std::uint8_t> fileBytes = image.bytes();
        image.clearMarks();
        int status = kExitOk;
        const std::optional<int> result = device(QV_CMD_COMPARE, "verify", status);
        if (!result) return status;
        if (*result != 0) return kExitChipFailed;  // the host has shown "Compare error: %X"
        const std::uint32_t count = m_host.cb().value;
        if (count == 0) {
            reportInfo(m_options, "verified: the chip holds " + image::streamName(file, false) + image::laneSuffix(split()));
            reportHashes(fileBytes);
            return kExitOk;
        }
        std::vector<std::uint32_t> marked;
        for (std::uint32_t a = 0; a < image.imageSize() && marked.size() < kMismatchesShown; ++a)
            if (image.marked(a)) marked.push_back(a);

        std::optional<std::vector<std::uint8_t>> chipBytes;
        if (host::commandEnabled(m_host, QV_CMD_READ)) {
            int ignored = kExitOk;
            if (std::optional<int> read = device(QV_CMD_READ, "read back", ignored); read && *read == 0)
                chipBytes = image.bytes();
        }
        std::vector<Mismatch> shown;
        auto add = [&](std::uint32_t a) {
            shown.push_back({a, fileBytes[a], chipBytes ? std::optional<std::uint8_t>((*chipBytes)[a]) : std::nullopt});
        };
        if (!marked.empty()) {
            for (std::uint32_t a : marked) add(a);
        } else if (chipBytes) {  // a module that counts without marking
            for (std::uint32_t a = 0; a < fileBytes.size() && shown.size() < kMismatchesShown; ++a)
                if (fileBytes[a] != (*chipBytes)[a]) add(a);
        }
        std::fputs(mismatchReport(count, shown).c_str(), stdout);
        std::fflush(stdout);
        reportError("verify: the chip differs from " + image::streamName(file, false) + image::laneSuffix(split()) + " (" + std::to_string(count) +
                    " bytes)");
        return kExitChipFailed;
    }

    int simple(const ChipCommand& command) {
        int status = kExitOk;
        const std::optional<int> result = device(command.code, command.name, status);
        if (!result) return status;
        const ControlBlock& cb = m_host.cb();
        switch (command.code) {
        case QV_CMD_READ_ID:
            if (*result != 0) {
                reportError("id: the identifier could not be read (" + m_host.boundModule() + " answered " +
                            hexText(*result) + ")");
                return kExitChipFailed;
            }
            // All ones (or zeros and ones) is the pull-ups of an empty socket;
            // the host's report has said so with the identifier.
            if (host::identifierOfEmptySocket(cb.value)) return kExitChipFailed;
            std::printf("%08X\n", cb.value);
            return kExitOk;
        case QV_CMD_TEST:
            return kExitOk;  // the module has said what it found
        case QV_CMD_BLANK:
            // A part that may be locked has been told so instead.
            if (*result == 0 && host::mayBeLockedNote(m_host, command.code, *result).empty())
                reportInfo(m_options, "the chip is blank");
            return *result == 0 ? kExitOk : kExitChipFailed;
        default:
            if (*result == 0) reportInfo(m_options, std::string(command.name) + ": done");
            return *result == 0 ? kExitOk : kExitChipFailed;
        }
    }

    // The chip of the module's list whose id= is the identifier read: its
    // module and name on stdout. None, several or a failed read: exit 1.
    int detect() {
        const host::Detection found = host::detectChip(m_host);
        const std::string& module = m_host.boundModule();
        switch (found.outcome) {
        case host::Detection::Outcome::Refused:
            reportError(module + " cannot read an identifier (" + m_session.chip().name + ")");
            return kExitUsage;
        case host::Detection::Outcome::Failed:
            reportError("detect: the identifier could not be read (" + module + " answered " +
                        hexText(found.result) + ")");
            return kExitChipFailed;
        case host::Detection::Outcome::One:
        case host::Detection::Outcome::Alike: {
            const host::ChipEntry& chip = *m_host.chips().chipAt(found.matches.front());
            std::printf("%s %s\n", module.c_str(), chip.name.c_str());
            m_host.settings().lastchip = chip.name;  // what --save stores
            const std::string maker = chip.mfr.empty() ? "" : " (" + chip.mfr + ")";
            reportInfo(m_options, "ID " + host::identifierText(found.id) + maker);
            if (found.outcome == host::Detection::Outcome::Alike)
                reportInfo(m_options, host::detectionText(found, m_host.chips(), module));
            return kExitOk;
        }
        case host::Detection::Outcome::None:
            reportError(host::detectionText(found, m_host.chips(), module));
            return kExitChipFailed;
        case host::Detection::Outcome::Several:
            reportError(terminalText(host::detectionText(found, m_host.chips(), module)) + "\nchoose one with -c NAME");
            return kExitChipFailed;
        }
        return kExitChipFailed;
    }

private:
    std::optional<image::RomLane> split() const { return m_options.mergeLane ? std::nullopt : m_options.lane; }

    // How a UV-EPROM comes out blank.
    std::string uvAdvice() const {
        if (m_session.onVirtualBoard())
            return "UV light erases it: " + suggest(m_options, "uv-erase") + " does that on the virtual board";
        return "UV light erases it: put it under a UV lamp";
    }

    // The check before the first pulse found bytes the chip cannot take:
    // one line with the count, the first byte and what to do.
    void reportCannotTake(const std::string& source) {
        if (!m_change.fit) return;
        const std::string& file = m_options.files[0];
        std::string what;
        if (m_change.erased)
            what = "The erase did not clear it: the chip may be worn or protected; use another chip";
        else if (host::commandEnabled(m_host, QV_CMD_ERASE))
            what = suggest(m_options, "--erase write " + shellWord(file), true) + " erases it first, or use a blank chip";
        else
            what = uvAdvice() + ", or use a blank chip";
        reportError("write: " + host::cannotTakeText(*m_change.fit, source) +
                    "; nothing written. " + what);
    }

    static std::string hexText(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", unsigned(value));
        return text;
    }

    Session& m_session;
    host::Host& m_host;
    TerminalProgress& m_progress;
    const Options& m_options;
    host::ChangeRequest m_change;
};

}  // namespace

int runChipCommand(Session& session, TerminalProgress& progress) {
    Runner runner(session, progress);
    const Options& options = session.options();
    if (options.command == "read") return runner.read(options.files[0]);
    if (options.command == "write" && options.repeat) return runProductionCommand(session, progress);
    if (options.command == "write") return runner.write(options.files[0]);
    if (options.command == "verify") return runner.verify(options.files[0]);
    if (options.command == "detect") return runner.detect();
    for (const ChipCommand& command : kChipCommands)
        if (command.name == options.command) return runner.simple(command);
    reportError("unknown command " + options.command);
    return kExitUsage;
}

}  // namespace quorvel::cli
