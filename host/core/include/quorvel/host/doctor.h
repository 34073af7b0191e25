// The port checks behind `quorvel-cli doctor` and the program's Check
// button: the machine's parallel ports, this user's access to them, the
// settings that choose one, then the board and its socket. Each check gives
// one line: what was found, and when something is wrong, what mends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/platform/parport_inventory.h"

namespace quorvel::platform {
class ProfileStore;
struct PortSettings;
}

namespace quorvel::host {

class Host;

enum class CheckArea { Machine, Settings, Board };
enum class CheckState { Ok, Failed, Note };

// Every line fits a terminal line of kCheckLineWidth columns: the finding on
// the first, each mend (commands in backquotes) on one indented line below.
constexpr std::size_t kCheckLineWidth = 80;

struct CheckLine {
    CheckArea area;
    CheckState state;
    std::string text;                // "<topic>: <what was found>"
    std::vector<std::string> mends = {}; // what mends it, or explains it
};

// Who asks, and where the checks look. ofThisProcess() is the real machine;
// tests pass a fake tree and a made-up user.
struct DoctorSystem {
    platform::SystemPaths paths;
    unsigned uid = 0;
    unsigned gid = 0;
    std::vector<unsigned> sessionGroups; // this login's supplementary groups
    std::string user;
    // 0 when the process may reach the port's registers directly, else errno.
    std::function<int(std::uint16_t base)> directAccess;

    static DoctorSystem ofThisProcess();
};

// What the settings say about the port: section "port" and main/port.
struct PortChoice {
    std::string access;     // ppdev, direct, sim; empty when the key is missing
    bool accessGiven = false;
    std::string device;     // [port] device=
    int configuredPort = 0; // main/port as written
    std::uint16_t port = 0; // the base the host uses for it
};
PortChoice readPortChoice(const platform::ProfileStore& ini);
// The same from a [port] record already read and the configured base.
PortChoice portChoice(const platform::PortSettings& port, int configuredPort);
// What the host's settings say: their [port] record and [main] port.
PortChoice portChoiceOf(Host& host);

// Kernel, access and settings checks, in that order.
std::vector<CheckLine> checkMachineAndSettings(const DoctorSystem& system, const PortChoice& choice);

// The meaning of a failed port test (init's result, 0x100 | error byte):
// which lines of the port did not answer as the board should.
std::string describePortTest(int initResult);
// The same as a check: the finding, then one mend line per failed port line.
CheckLine portTestCheck(int initResult);

// The board behind the bound driver: init's port test again, then whether
// the selected chip answers in the socket (the module's Blank check with
// "test insertion" on). Skipped with a note when an earlier check failed.
std::vector<CheckLine> checkBoard(Host& host, bool portReachable);

// Every check, in order, for the settings' port choice or the one given.
std::vector<CheckLine> runPortChecks(Host& host, const DoctorSystem& system);
std::vector<CheckLine> runPortChecks(Host& host, const DoctorSystem& system, const PortChoice& choice);

// As the chip commands: 0 every check passed, 1 a check failed. (2, the
// checks could not run, is the front end's to say.)
int checkExitStatus(const std::vector<CheckLine>& lines);
bool anyFailed(const std::vector<CheckLine>& lines, CheckArea area);

// "OK    ...", "FAIL  ...", "NOTE  ..." and the mends below, indented.
std::vector<std::string> checkLineLines(const CheckLine& line);
// The same joined by newline.
std::string checkLineText(const CheckLine& line, const char* newline = "\n");
// The finding and its mends on one line, for a message that names one check.
std::string checkLineSentence(const CheckLine& line);

// Why the port test failed: the port cannot be reached (a machine or
// settings check fails), nothing answers on it (no board), or a board
// answers but not as it should. reason: the failed check or what the test
// says.
struct PortTestVerdict {
    enum class Kind { PortMissing, NoBoard, BoardFaulty } kind;
    std::string reason;
};
PortTestVerdict explainPortTest(const PortChoice& choice, int initResult,
                                const DoctorSystem& system = DoctorSystem::ofThisProcess());

// The second line of "Hardware error: %02X": the verdict's reason, and where
// to see the rest.
std::string hardwareErrorHint(const PortChoice& choice, int initResult,
                              const DoctorSystem& system = DoctorSystem::ofThisProcess());

} // namespace quorvel::host
