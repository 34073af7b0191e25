// quorvel-cli: the chip programmer from the shell, on the same host core,
// drivers, modules and chip lists as the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "arguments.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/profile.h"
#include "chip_commands.h"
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
    if (path.empty() || path[0] == '/') return path;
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

int run(Options& options) {
    const std::string here = currentFolder();
    for (std::string& file : options.files) file = absolute(file, here);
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
        return runDoctor(session, haveIni);
    }
    if (!haveIni && options.command != "convert") {
        reportError("no " + iniPath + " (" + suggest(options, "init") + " writes one; " +
                    suggest(options, "init --virtual 27C256") + " for the virtual board)");
        return kExitUsage;
    }
    Session session(options, folder, iniPath, progress, messages);
    if (options.command == "uv-erase") return eraseVirtualUvChip(session, folder);
    if (options.command == "modules") return listModules(session);
    if (options.command == "chips") return listChips(session);
    if (options.command == "convert") return convertImage(session, haveIni);

    installInterruptHandler();
    if (int status = session.readSettings(); status != kExitOk) return status;
    useVirtualClockIfAsked(session.host().settings().port);
    if (int status = session.start(); status != kExitOk) return status;
    const int status = runChipCommand(session, progress);
    if (status == kExitOk) return session.saveIfAsked();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    ParseResult parsed = parseArguments(argc, argv);
    if (parsed.options.help) {
        printUsage();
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
    return run(parsed.options);
}
