#include "production_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quorvel/image/rom_hashes.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/host.h"
#include "quorvel/host/production_chip.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/sim/board.h"

namespace quorvel::cli {

std::string productionOptions(const Options& options, ProductionOptions& out) {
    out.image = options.files.at(0);
    if (out.image == "-") return "--repeat reads the answers for each chip from standard input: give the image as a file";
    out.count = options.count.value_or(0);
    out.log = options.log;
    out.eraseFirst = options.eraseFirst;
    out.verify = options.verifyAfterWrite;
    const std::optional<host::SerialFormat> format = host::parseSerialFormat(options.serialFormat);
    if (!format) return "--serial-format " + options.serialFormat + ": use le16, be16, le32, be32, bcd4, bcd8 or ascii:N";
    out.serialFormat = *format;
    if (!options.serial.empty()) {
        out.serial = host::parseSerialNumbering(options.serial);
        if (!out.serial) return "--serial " + options.serial + ": use ADDR:START[:STEP] (ADDR hex with 0x or decimal)";
        if (!host::serialBytes(*format, out.serial->start))
            return "--serial " + options.serial + ": " + std::to_string(out.serial->start) + " does not fit " +
                   options.serialFormat;
    }
    if (const char* board = std::getenv(kRunBoardVariable)) out.board = board;
    return {};
}

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The socket is powered down; Enter puts the next chip in. q, end of input
// or a stop signal end the run.
bool askForNextChip(Session& session, const ProductionOptions& run, unsigned chip, bool lastFailed) {
    host::powerDownBoard(session.host());
    const std::string board = run.board.empty() ? std::string() : run.board + ": ";
    std::fprintf(stderr, "%s%sinsert chip %u and press Enter (q and Enter, or Ctrl-D, ends the run)\n", board.c_str(),
                 lastFailed ? "the last chip failed; to go on, " : "", chip);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin) || interruptRequested()) return false;
    if (line[0] == 'q' || line[0] == 'Q') return false;
    if (session.onVirtualBoard()) {
        std::string part;
        if (!sim::board().insertNextPart(&part)) {
            reportError(board + "the virtual board's socket is powered: no chip goes in");
            return false;
        }
        reportInfo(session.options(), board + "virtual board: a fresh " + part + " in the socket");
    }
    return true;
}

}  // namespace

int runProductionCommand(Session& session, TerminalProgress& progress) {
    const Options& options = session.options();
    ProductionOptions run;
    if (const std::string error = productionOptions(options, run); !error.empty()) {
        reportError(error);
        return kExitUsage;
    }
    host::Host& host = session.host();
    const image::LoadResult loaded = loadImageFile(options, run.image, host.cb().size,
                                                     static_cast<std::uint8_t>(host.cb().emptyval), options.format);
    if (!loaded.ok) return kExitUsage;
    if (run.eraseFirst && !host::commandEnabled(host, QV_CMD_ERASE)) {
        reportError("--erase: " + host.boundModule() + " cannot erase the " + session.chip().name);
        return kExitUsage;
    }
    // One question for the whole run, not one per chip.
    host::ChangeRequest request;
    request.source = image::streamName(run.image, false);
    request.eraseFirst = run.eraseFirst ? host::EraseFirst::Yes : host::EraseFirst::No;
    const unsigned asked = host.settings().conformation;
    if (asked != 0 &&
        platform::messageBox(host::changeQuestion(QV_CMD_WRITE, session.chip().name, request) + ", chip after chip",
                             QV_MB_OKCANCEL | QV_MB_ICONQUESTION) != QV_IDOK) {
        reportError("write --repeat: not confirmed, no chip written (--yes answers yes)");
        return kExitChipFailed;
    }
    host.settings().conformation = 0;

    host::ProductionPlan plan;
    plan.image = loaded.bytes;
    plan.imageFile = run.image;
    plan.module = host.boundModule();
    plan.chipName = session.chip().name;
    plan.board = run.board;
    plan.count = run.count;
    plan.serial = run.serial;
    plan.serialFormat = run.serialFormat;
    plan.logFile = run.log;
    plan.stateFile = run.log + ".serial";
    plan.crc32 = [](const std::vector<std::uint8_t>& bytes) { return image::crc32Common(bytes.data(), bytes.size()); };
    plan.seconds = [] {
        platform::Clock& clock = platform::clock();
        return clock.frequency() ? double(clock.now()) / double(clock.frequency()) : 0.0;
    };
    const std::string board = run.board.empty() ? std::string() : run.board + ": ";
    if (run.serial)
        if (const std::optional<std::uint64_t> next = host::SerialCounter(plan.stateFile).peek(); next && *next != UINT64_MAX)
            reportInfo(options, board + "serial numbers go on from " + std::to_string(*next) + " (" + plan.stateFile + ")");

    bool storeFailed = false;
    host::ProductionHooks hooks;
    hooks.nextChip = [&](unsigned chip, bool lastFailed) { return askForNextChip(session, run, chip, lastFailed); };
    hooks.program = [&](const std::vector<std::uint8_t>& bytes) {
        host::ChipOutcome outcome = host::writeProductionChip(
            host, session.image(), progress, bytes, run.eraseFirst ? host::EraseFirst::Yes : host::EraseFirst::No,
            run.verify);
        if (!session.virtualChipStored()) {
            storeFailed = true;
            outcome.stopped = true;
        }
        if (interruptRequested()) outcome.stopped = true;
        return outcome;
    };
    hooks.tell = say;
    hooks.stopRequested = [] { return interruptRequested(); };
    const host::ProductionSummary summary = host::runProduction(plan, hooks);
    host::powerDownBoard(host);
    host.settings().conformation = asked;
    say(board + host::summaryLine(summary));
    if (summary.error || storeFailed) return kExitUsage;
    return summary.failed ? kExitChipFailed : kExitOk;
}

namespace {

struct BoardProcess {
    pid_t pid = -1;
    int input = -1;  // its standard input
};

// The command line of one board's process: ours without the --board
// options, with that board's --ini, and --yes (the question was asked here).
std::vector<std::string> boardArguments(int argc, const char* const* argv, const std::string& ini) {
    std::vector<std::string> words{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            words.insert(words.end(), argv + i, argv + argc);
            break;
        }
        if (word == "--board") { ++i; continue; }
        if (word.rfind("--board=", 0) == 0) continue;
        words.push_back(word);
    }
    words.insert(words.begin() + 1, {"--ini", ini, "--yes"});
    return words;
}

std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

BoardProcess startBoard(const std::vector<std::string>& words, const std::string& label) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[0], STDIN_FILENO);
        ::setenv(kRunBoardVariable, label.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& word : words) args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        ::execv("/proc/self/exe", args.data());
        std::_Exit(127);
    }
    ::close(pipeEnds[0]);
    if (pid < 0) {
        ::close(pipeEnds[1]);
        return {};
    }
    return {pid, pipeEnds[1]};
}

// Every line typed here goes to every board still running.
void relayInput(std::vector<BoardProcess>& boards) {
    char buffer[256];
    for (;;) {
        // A stop signal: no more chips; each board ends at its next prompt.
        if (interruptRequested()) return;
        bool anyRunning = false;
        for (BoardProcess& board : boards)
            if (board.pid > 0) {
                siginfo_t info{};
                if (::waitid(P_PID, id_t(board.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
                    anyRunning = true;
            }
        if (!anyRunning) return;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // Each second: whether the boards are still there.
        const int ready = ::poll(&in, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (BoardProcess& board : boards)
            if (board.input >= 0 && ::write(board.input, buffer, std::size_t(got)) < 0) {
                ::close(board.input);
                board.input = -1;
            }
    }
}

}  // namespace

int runProductionBoards(const Options& options, int argc, const char* const* argv) {
    if (!options.ini.empty()) {
        reportError("--board names each board's settings file: give the boards with --board, without --ini");
        return kExitUsage;
    }
    if (options.files.empty() || options.files[0] == "-") {
        reportError("--repeat reads the answers for each chip from standard input: give the image as a file");
        return kExitUsage;
    }
    if (!options.yes) {
        const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
        std::fprintf(stderr, "Write %s to every chip of a run on %zu boards? [y/N] ", options.files[0].c_str(),
                     options.boards.size());
        char answer[16] = {};
        if (!terminal || !std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            std::fputs("\n", stderr);
            reportError("write --repeat: not confirmed, no chip written (--yes answers yes)");
            return kExitChipFailed;
        }
    }
    // A board that ends early must not end this process with SIGPIPE; a stop
    // signal ends the relay, and this process waits for every board's power-down.
    ::signal(SIGPIPE, SIG_IGN);
    installInterruptHandler();
    const std::string here = currentFolder();
    std::vector<BoardProcess> boards;
    for (const std::string& board : options.boards) {
        const std::string ini = board[0] == '/' ? board : here + "/" + board;
        BoardProcess process = startBoard(boardArguments(argc, argv, ini), board);
        if (process.pid < 0) reportError(board + ": cannot start its process");
        boards.push_back(process);
    }
    std::fprintf(stderr, "%zu boards: press Enter when every socket has its next chip\n", boards.size());
    relayInput(boards);
    for (BoardProcess& board : boards)
        if (board.input >= 0) ::close(board.input);  // end of input: each board ends after its chip
    int worst = kExitOk;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        int status = 0;
        if (boards[i].pid < 0) {
            worst = std::max(worst, kExitUsage);
            continue;
        }
        while (::waitpid(boards[i].pid, &status, 0) < 0 && errno == EINTR) {}
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != kExitOk) reportError(options.boards[i] + ": ended with exit status " + std::to_string(code));
        worst = std::max(worst, code);
    }
    if (const int signal = interruptSignal(); signal != 0) return 128 + signal;
    return worst;
}

}  // namespace quorvel::cli
