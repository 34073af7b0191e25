// quorvel-cli doctor: the port checks, one line each on stdout.
#include <unistd.h>

#include <cstdio>

#include "file_commands.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/chip_names.h"
#include "quorvel/host/doctor.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::cli {
namespace {

void printLines(const std::vector<host::CheckLine>& lines) {
    for (const host::CheckLine& line : lines)
        for (const std::string& text : host::checkLineLines(line)) std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace

int runDoctor(Session& session, bool haveIni) {
    host::Host& host = session.host();
    const host::DoctorSystem system = host::DoctorSystem::ofThisProcess();
    std::vector<host::CheckLine> lines = host::checkMachineAndSettings(system, host::readPortChoice(host.profile()));
    if (!haveIni) {
        lines.push_back({host::CheckArea::Settings, host::CheckState::Failed,
                         session.options().ini.empty() ? std::string("Settings: no quorvel.ini in this folder")
                                                       : "Settings: no " + session.options().ini,
                         {"`quorvel-cli init` writes one for the board on the port,",
                          "`quorvel-cli init --virtual 27C256` one for the virtual board"}});
        printLines(lines);
        return host::checkExitStatus(lines);
    }
    const bool reachable =
        !host::anyFailed(lines, host::CheckArea::Machine) && !host::anyFailed(lines, host::CheckArea::Settings);

    // Binding says "Hardware error" and the like in boxes; here the lines say it.
    platform::ScriptedMessageBoxes quiet;
    // Without a reachable port the driver would only say so once more. The
    // settings come first: the board's lock is found from their [port].
    bool settingsRead = false;
    if (reachable) {
        platform::ScopedMessageBoxService collecting(&quiet);
        settingsRead = session.readSettings() == kExitOk;
    }
    // The driver's start-up resets the board: not under another process's command.
    host::BoardClaim claim;
    if (settingsRead && claim.claim(host, "quorvel-cli doctor") == host::BoardClaim::Outcome::Busy) {
        lines.push_back({host::CheckArea::Board, host::CheckState::Note,
                         "Board: not checked",
                         {host::boardBusyText(claim.holder()), "run `quorvel-cli doctor` again when it has finished"}});
        printLines(lines);
        return kExitUsage;  // the check could not run
    }
    if (settingsRead) {
        platform::ScopedMessageBoxService collecting(&quiet);
        host.settings().lastmodule = session.moduleName();
        if (host.bindDriver() && host.bindModule(host.settings().lastmodule)) {
            const std::string chip =
                session.options().chip.empty() ? host.settings().lastchip : session.options().chip;
            if (const host::ChipEntry* entry = host::lookUpChip(host, chip).chip) {
                host.settings().lastchip = entry->name;
                host.applyChip(*entry, true);
            }
        }
    }
    // A driver or module that cannot be loaded (missing, damaged) is a failed
    // check, with the loader's reason on the same line.
    for (const std::string& text : quiet.texts()) {
        if (text.rfind("Can't load ", 0) != 0) continue;
        // The loader's reason goes below, a line of its own.
        host::CheckLine line{host::CheckArea::Settings, host::CheckState::Failed, {}};
        std::size_t start = 0;
        for (std::size_t end;; start = end + 2) {
            end = text.find("\r\n", start);
            const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
            if (line.text.empty()) line.text = piece;
            else if (!piece.empty()) line.mends.push_back(piece);
            if (end == std::string::npos) break;
        }
        lines.push_back(std::move(line));
    }
    host.setProgressUi(nullptr); // the socket check's Blank check runs without a bar
    for (host::CheckLine& line : host::checkBoard(host, reachable)) lines.push_back(std::move(line));
    printLines(lines);
    return host::checkExitStatus(lines);
}

} // namespace quorvel::cli
