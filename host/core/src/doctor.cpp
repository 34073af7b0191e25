// The board half of the port checks, and what the front ends share: the
// order, the exit status, the line texts and the hint after "Hardware error".
#include "quorvel/host/doctor.h"

#include <cstdio>

#include "quorvel/host/driver_binding.h"
#include "quorvel/host/host.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/profile.h"

namespace quorvel::host {
namespace {

// The port test's error bits, high to low, and the port lines each one
// watches (status: BUSY pin 11, ACK 10, PAPER END 12, SELECT 13, ERROR 15;
// control: STROBE 1, AUTOFD 14, INIT 16, SELECT IN 17).
const char* const kPortTestBits[8] = {
    "ERROR (pin 15) never goes low",                       // bit 0
    "ERROR (pin 15) does not follow SELECT IN (pin 17)",   // bit 1
    "ERROR (pin 15) does not follow INIT (pin 16)",        // bit 2
    "ERROR (pin 15) does not follow AUTOFD (pin 14)",      // bit 3
    "ERROR (pin 15) does not follow STROBE (pin 1)",       // bit 4
    "ACK (pin 10) is not low",                             // bit 5
    "BUSY, PAPER END and SELECT (pins 11, 12, 13) do not show a board", // bit 6
    "the data lines (pins 2-9) do not read back what was written",     // bit 7
};

std::string stripControls(std::string text) {
    std::string clean;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') c = ' ';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        clean.push_back(c);
    }
    return clean;
}

// Remembers what the module says during the socket check instead of showing it.
class CollectedMessages final : public platform::MessageBoxService {
public:
    int show(std::string_view text, unsigned flags) override {
        texts.push_back(stripControls(std::string(text)));
        return platform::firstButton(flags);
    }
    std::vector<std::string> texts;
};

CheckLine socketLine(Host& host) {
    ControlBlock& cb = host.cb();
    if (!host.moduleBound())
        return {CheckArea::Board, CheckState::Note, "Socket: not checked, no module is bound"};
    if (cb.size == 0 || !cb.supported[QV_CMD_BLANK])
        return {CheckArea::Board, CheckState::Note,
                "Socket: not checked, " + host.boundModule() + " has no chip with a Blank check chosen"};
    const std::string chip = host.settings().lastchip.empty() ? host.boundModule() : host.settings().lastchip;
    const std::uint8_t testins = cb.testins;
    cb.testins = 1;
    CollectedMessages messages;
    std::optional<int> result;
    {
        platform::ScopedMessageBoxService collecting(&messages);
        result = host.callModule(QV_CMD_BLANK);
    }
    cb.testins = testins;
    if (!result) return {CheckArea::Board, CheckState::Note, "Socket: not checked, no driver is bound"};
    std::vector<std::string> says;
    if (!messages.texts.empty()) says.push_back("it says \"" + messages.texts.front() + "\"");
    char text[16];
    switch (*result) {
    case QV_OK:
        return {CheckArea::Board, CheckState::Ok, "Socket: a " + chip + " answers and is blank"};
    case QV_NOT_BLANK:
        std::snprintf(text, sizeof text, "%06X", unsigned(cb.adr));
        return {CheckArea::Board, CheckState::Ok, "Socket: a " + chip + " answers; it is not blank (from " + text + ")"};
    case QV_NOT_INSERTED:
        says.push_back("the socket is empty, or the chip sits wrong (pin 1 up, bottom-aligned)");
        return {CheckArea::Board, CheckState::Note, "Socket: the " + chip + " Blank check finds no chip", says};
    default:
        std::snprintf(text, sizeof text, "%X", unsigned(*result));
        return {CheckArea::Board, CheckState::Note,
                "Socket: not known, the " + chip + " Blank check ended with error " + text, says};
    }
}

} // namespace

CheckLine portTestCheck(int initResult) {
    const unsigned error = unsigned(initResult) & 0xFF;
    char code[8];
    std::snprintf(code, sizeof code, "%02X", error);
    if ((initResult & 0xFFFF) == 0) return {CheckArea::Board, CheckState::Ok, "the port test passed"};
    if (error >= 0xFE)
        return {CheckArea::Board, CheckState::Failed,
                std::string("no answer at all (error ") + code + ": every line reads 1)",
                {"the board is not connected, has no power, or port= is not this port",
                 "check the cable and the supply"}};
    CheckLine line{CheckArea::Board, CheckState::Failed, std::string("the port test failed (error ") + code + ")"};
    for (int bit = 7; bit >= 0; --bit)
        if (error & (1u << bit)) line.mends.emplace_back(kPortTestBits[bit]);
    line.mends.emplace_back("check the cable, the board's supply, and that port= is this port");
    return line;
}

std::string describePortTest(int initResult) {
    return checkLineSentence(portTestCheck(initResult));
}

std::vector<CheckLine> checkBoard(Host& host, bool portReachable) {
    std::vector<CheckLine> lines;
    if (!portReachable) {
        lines.push_back({CheckArea::Board, CheckState::Note, "Board: not tested, the port cannot be reached (above)"});
        return lines;
    }
    if (!host.driverBound()) {
        lines.push_back({CheckArea::Settings, CheckState::Failed, "Driver: none is bound (driver= in section main)",
                         {"driver=" + host.settings().driver, "choose one in Edit > Settings, or run `quorvel-cli init`"}});
        return lines;
    }
    const std::optional<int> result = host.runPortTest();
    if (result && (*result & 0xFFFF) == 0) {
        lines.push_back({CheckArea::Board, CheckState::Ok, "Board: answers (the driver's port test passed)"});
        lines.push_back(socketLine(host));
    } else {
        CheckLine line = portTestCheck(result.value_or(0x1FF));
        line.text = "Board: " + line.text;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool anyFailed(const std::vector<CheckLine>& lines, CheckArea area) {
    for (const CheckLine& line : lines)
        if (line.area == area && line.state == CheckState::Failed) return true;
    return false;
}

std::vector<CheckLine> runPortChecks(Host& host, const DoctorSystem& system) {
    return runPortChecks(host, system, portChoiceOf(host));
}

std::vector<CheckLine> runPortChecks(Host& host, const DoctorSystem& system, const PortChoice& choice) {
    std::vector<CheckLine> lines = checkMachineAndSettings(system, choice);
    const bool reachable = !anyFailed(lines, CheckArea::Machine) && !anyFailed(lines, CheckArea::Settings);
    for (CheckLine& line : checkBoard(host, reachable)) lines.push_back(std::move(line));
    return lines;
}

int checkExitStatus(const std::vector<CheckLine>& lines) {
    for (const CheckLine& line : lines)
        if (line.state == CheckState::Failed) return 1;
    return 0;
}

namespace {

// Text that others wrote (a loader's reason, a module's message) may be
// longer than a terminal line: it goes on as more indented lines, broken at
// a space outside backquotes so that a command stays whole. Every lead is
// six columns wide.
void appendWrapped(std::vector<std::string>& lines, const char* lead, std::string text) {
    const std::size_t room = kCheckLineWidth - 6;
    while (text.size() > room) {
        std::size_t cut = std::string::npos;
        bool quoted = false;
        for (std::size_t i = 0; i <= room; ++i) {
            if (text[i] == '`') quoted = !quoted;
            else if (text[i] == ' ' && !quoted) cut = i;
        }
        if (cut == std::string::npos || cut == 0) break; // one long word: left whole
        lines.push_back(lead + text.substr(0, cut));
        text.erase(0, cut + 1);
        lead = "      ";
    }
    lines.push_back(lead + text);
}

} // namespace

std::vector<std::string> checkLineLines(const CheckLine& line) {
    const char* const mark = line.state == CheckState::Ok ? "OK    " : line.state == CheckState::Failed ? "FAIL  " : "NOTE  ";
    std::vector<std::string> lines;
    appendWrapped(lines, mark, line.text);
    for (const std::string& mend : line.mends) appendWrapped(lines, "      ", mend);
    return lines;
}

std::string checkLineText(const CheckLine& line, const char* newline) {
    std::string text;
    for (const std::string& piece : checkLineLines(line)) text += (text.empty() ? "" : newline) + piece;
    return text;
}

std::string checkLineSentence(const CheckLine& line) {
    std::string text = line.text;
    for (std::size_t i = 0; i < line.mends.size(); ++i) text += (i == 0 ? ": " : "; ") + line.mends[i];
    return text;
}

PortChoice portChoiceOf(Host& host) {
    return portChoice(host.settings().port, host.profile().getInt("main", "port", kDefaultPort));
}

PortTestVerdict explainPortTest(const PortChoice& choice, int initResult, const DoctorSystem& system) {
    for (const CheckLine& line : checkMachineAndSettings(system, choice))
        if (line.state == CheckState::Failed) return {PortTestVerdict::Kind::PortMissing, checkLineSentence(line)};
    const bool silent = (unsigned(initResult) & 0xFF) >= 0xFE;
    return {silent ? PortTestVerdict::Kind::NoBoard : PortTestVerdict::Kind::BoardFaulty,
            "Board: " + describePortTest(initResult)};
}

std::string hardwareErrorHint(const PortChoice& choice, int initResult, const DoctorSystem& system) {
    return explainPortTest(choice, initResult, system).reason + " (see Edit > Settings, Check; or quorvel-cli doctor)";
}

} // namespace quorvel::host
