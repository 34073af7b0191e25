// Section "port" of quorvel.ini: which back end reaches the parallel port.
#pragma once

#include <memory>
#include <string>

#include "quorvel/platform/port_access.h"

namespace quorvel::drivers {

struct PortSettings {
    std::string access = "ppdev"; // ppdev, direct or sim
    std::string device;           // overrides the ppdev device
};

PortSettings readPortSettings(const std::string& iniPath);

// The back end the settings ask for. One that cannot be opened reads 0xFF
// everywhere and has said why on stderr. cwd is where quorvel.ini lies (the
// virtual board reads its section "board" from there).
std::shared_ptr<platform::PortBackend> openPort(const PortSettings& settings, const std::string& cwd);

// A port that is not there: 0xFF from every register, writes go nowhere.
// Says once on stderr why, and what to do about it.
class UnreachablePort final : public platform::PortBackend {
public:
    explicit UnreachablePort(const std::string& reason);
    std::uint8_t read(std::uint16_t, unsigned) override { return 0xFF; }
    void write(std::uint16_t, unsigned, std::uint8_t) override {}
};

} // namespace quorvel::drivers
