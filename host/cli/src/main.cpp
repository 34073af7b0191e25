// quorvel-cli: the chip programmer from the shell, on the same host core,
// drivers, modules and chip lists as the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "arguments.h"
#include "help_text.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/profile.h"
#include "chip_commands.h"
#include "production_command.h"
#include "file_commands.h"
#include "session.h"
#include "terminal_messages.h"
#include "terminal_progress.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

namespace {

using namespace quorvel::cli;

std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string absolute(const std::string& path, const std::string& base) {
    if (path.empty() || path[0] == '/' || path == "-") return path;  // "-": standard input or output
    return base + "/" + path;
}

void endBarLine(void* progress) { static_cast<TerminalProgress*>(progress)->breakLine(); }

// For the end-to-end tests only: QUORVEL_CLI_VIRTUAL_CLOCK=1 runs the delays
// on a virtual clock, so that slow parts (8051 program pulses) cost no wall
// time. Honoured only for the virtual board: a real chip needs real pulses.
void useVirtualClockIfAsked(const quorvel::platform::PortSettings& port) {
    static quorvel::platform::VirtualClock virtualClock;
    const char* asked = std::getenv("QUORVEL_CLI_VIRTUAL_CLOCK");
    if (!asked || std::string(asked) != "1") return;
    if (port.virtualBoard()) quorvel::platform::setClock(&virtualClock);
}

int runCommand(const Options& options, const std::string& folder, const std::string& iniPath,
               TerminalProgress& progress, TerminalMessages& messages);
int claimBoard(const Options& options, Session& session, quorvel::host::BoardClaim& claim);
int endedBySignal(Session& session, int status);

int run(Options& options) {
    const std::string here = currentFolder();
    for (std::string& file : options.files) file = absolute(file, here);
    if (!options.log.empty()) options.log = absolute(options.log, here);
    // The program works in the ini's folder (the virtual board keeps its
    // chip store relative to it); every part reads the settings of iniPath.
    std::string folder = here;
    std::string iniPath = here + "/quorvel.ini";
    if (!options.ini.empty()) {
        iniPath = absolute(options.ini, here);
        const std::size_t slash = iniPath.find_last_of('/');
        folder = slash == 0 ? std::string(1, '/') : iniPath.substr(0, slash);
        if (::chdir(folder.c_str()) != 0) {
            reportError("--ini " + options.ini + ": cannot enter " + folder);
            return kExitUsage;
        }
    }

    const bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
    const ProgressStyle style = options.quiet                ? ProgressStyle::Quiet
                                : ::isatty(STDERR_FILENO) ? ProgressStyle::Bar
                                                          : ProgressStyle::Lines;
    TerminalProgress progress(style);
    TerminalMessages messages(options.yes, interactive);
    messages.setQuiet(options.quiet);
    messages.setBeforeMessage(endBarLine, &progress);
    const InstalledTerminal installed(messages);
    const int status = runCommand(options, folder, iniPath, progress, messages);
    // Quiet held back what was not an error; a run that failed shows it.
    if (status != kExitOk) messages.showHeld();
    return status;
}

int runCommand(const Options& options, const std::string& folder, const std::string& iniPath,
               TerminalProgress& progress, TerminalMessages& messages) {
    if (options.command == "init") return initSettings(options, iniPath);

    const bool haveIni = ::access(iniPath.c_str(), F_OK) == 0;
    if (options.command == "doctor") {
        Session session(options, folder, iniPath, progress, messages);
        installInterruptHandler();  // its socket check is a blank check
        return endedBySignal(session, runDoctor(session, haveIni));
    }
    if (!haveIni && options.command != "convert" && options.command != "hash") {
        reportError("no " + iniPath + " (" + suggest(options, "init") + " writes one; " +
                    suggest(options, "init --virtual 27C256") + " for the virtual board)");
        return kExitUsage;
    }
    // Declared before the session: the lock is let go after the driver and
    // the module are.
    quorvel::host::BoardClaim claim;
    Session session(options, folder, iniPath, progress, messages);
    if (options.command == "uv-erase") {
        // It changes the store that a write in another process saves into.
        if (int status = session.readSettings(); status != kExitOk) return status;
        if (int status = claimBoard(options, session, claim); status != kExitOk) return status;
        return eraseVirtualUvChip(session, folder);
    }
    if (options.command == "modules") return listModules(session);
    if (options.command == "chips") return listChips(session);
    if (options.command == "convert") return convertImage(session, haveIni);
    if (options.command == "hash") return hashImage(session, haveIni);

    installInterruptHandler();
    if (int status = session.readSettings(); status != kExitOk) return status;
    useVirtualClockIfAsked(session.host().settings().port);
    // Before the driver's start-up, which already resets the board.
    if (int status = claimBoard(options, session, claim); status != kExitOk) return status;
    int status = session.start();
    if (status == kExitOk) status = runChipCommand(session, progress);
    if (status == kExitOk) status = session.saveIfAsked();
    return endedBySignal(session, status);
}

// One process per board: a busy one refuses the command, or is waited for.
int claimBoard(const Options& options, Session& session, quorvel::host::BoardClaim& claim) {
    using Outcome = quorvel::host::BoardClaim::Outcome;
    const std::string command = "quorvel-cli " + options.command;
    std::function<bool()> keepWaiting;
    if (options.wait) keepWaiting = [] { return !interruptRequested(); };
    const Outcome outcome = claim.claim(session.host(), command, keepWaiting, [&](const quorvel::platform::LockHolder& holder) {
        reportInfo(options, quorvel::host::boardBusyText(holder) + "; waiting for it");
    });
    switch (outcome) {
    case Outcome::Held: return kExitOk;
    case Outcome::Busy:
        reportError(quorvel::host::boardBusyText(claim.holder()) + " (--wait waits for it)");
        return kExitUsage;
    case Outcome::Stopped: return endedBySignal(session, kExitChipFailed);
    }
    return kExitUsage;
}

// After a stop signal: the board powered down (the module has done so at the
// end of a cancelled command; between commands the driver's reset word does
// it), the virtual chip stored, and 128 + the signal as a shell expects.
int endedBySignal(Session& session, int status) {
    const int signal = interruptSignal();
    if (signal == 0) return status;
    quorvel::host::powerDownBoard(session.host());
    session.virtualChipStored();
    return 128 + signal;
}

}  // namespace

int main(int argc, char** argv) {
    ParseResult parsed = parseArguments(argc, argv);
    const Options& o = parsed.options;
    if (o.help || (o.command == "help" && parsed.error.empty())) {
        // COMMAND --help, help COMMAND, or the list of commands.
        const std::string& name = o.help ? o.command : (o.files.empty() ? std::string() : o.files[0]);
        const CommandInfo* command = findCommand(name);
        std::fputs((command ? commandHelp(*command) : globalHelp()).c_str(), stdout);
        return kExitOk;
    }
    if (parsed.options.version) {
        std::printf("quorvel-cli %s\n", QUORVEL_VERSION);
        return kExitOk;
    }
    if (!parsed.error.empty()) {
        reportError(parsed.error + " (`quorvel-cli --help`)");
        return kExitUsage;
    }
    try {
        if (parsed.options.repeat && !parsed.options.boards.empty())
            return runProductionBoards(parsed.options, argc, argv);
        return run(parsed.options);
    } catch (const std::bad_alloc&) {
        // An image or a file too large for this machine's memory.
        reportError("not enough memory for this " + parsed.options.command);
        return kExitUsage;
    }
}
