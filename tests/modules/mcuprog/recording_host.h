// A stand-in for the host and the port that records, in order, every port
// word, wait, voltage, progress and message call a module makes, and answers
// reads from a script. The module itself is the real staged library.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/module_abi.h"
#include "quorvel/platform/dynlib.h"

namespace quorvel::testing {

class RecordingHost {
public:
    // Loads <stage>/modules/<file> and wires a fresh ControlBlock to this recorder.
    explicit RecordingHost(const std::string& moduleFile);
    ~RecordingHost();

    int call(int cmd);
    // Command 0, then the chip of the given size with the given algorithm group.
    void loadAndSelect(std::uint32_t size, std::uint8_t wralg = 0);

    ControlBlock& cb() { return m_cb; }
    OptionDescriptor* option(const char* nameWithKind);

    // Everything recorded since the last clear: "8582", "wait 50000",
    // "voltage 50,120,140", "progress 0,1", "message 41 Set Vpp=5.5V".
    std::vector<std::string> log;
    // The byte a read command returns, given the address on latches 0x9 and 0x1.
    std::function<int(std::uint32_t address)> readByte = [](std::uint32_t) { return 0xFF; };
    // Answers of the progress service (position, kind) and the message service.
    std::function<int(std::uint32_t position, int kind)> progressAnswer = [](std::uint32_t, int) { return 0; };
    std::deque<int> messageAnswers; // empty: OK
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> marks;
    int voltageCalls = 0;
    // False: port words and waits are only counted (for the long board tests).
    bool logPortWordsAndWaits = true;
    std::size_t portWordCount = 0;
    std::uint64_t waitedUs = 0;

    // Port words only, as "0x%04X" without the 0x, in order.
    std::vector<std::string> words() const;

private:
    friend struct RecordingServices;
    platform::DynamicLibrary m_library;
    QvDmainFn m_dmain = nullptr;
    ControlBlock m_cb{};
    std::uint8_t m_low = 0, m_high = 0;
};

// Index of the first place where `run` occurs in `log` as a contiguous run, or -1.
long findRun(const std::vector<std::string>& log, const std::vector<std::string>& run, std::size_t from = 0);

std::string stageDir();

} // namespace quorvel::testing
