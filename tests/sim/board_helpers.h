// Driving the virtual board at the register level, the way a driver does.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "quorvel/platform/clock.h"
#include "quorvel/sim/board.h"

namespace quorvel::sim::testing {

constexpr std::uint16_t kBase = 0x378;

inline void latchWrite(VirtualBoard& board, unsigned code, std::uint8_t byte) {
    board.write(kBase, platform::kPortData, byte);
    board.write(kBase, platform::kPortControl, std::uint8_t(code));
    board.write(kBase, platform::kPortControl, std::uint8_t(code & 0x0C));
}

inline std::uint8_t readPosition(VirtualBoard& board, unsigned code) {
    board.write(kBase, platform::kPortControl, std::uint8_t(code | 0x20));
    const std::uint8_t value = board.read(kBase, platform::kPortData);
    board.write(kBase, platform::kPortControl, std::uint8_t(code & 0x0C));
    return value;
}

// A virtual clock for the length of a test.
class ClockScope {
public:
    ClockScope() { platform::setClock(&clock); }
    ~ClockScope() { platform::setClock(nullptr); }
    platform::VirtualClock clock;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-board-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

} // namespace quorvel::sim::testing
