// Section "port" of quorvel.ini: which back end reaches the parallel port.
#pragma once

#include <memory>
#include <string>

#include "quorvel/platform/port_access.h"
#include "quorvel/platform/port_settings.h"

namespace quorvel::drivers {

using platform::PortSettings;

// The back end the settings ask for. One that cannot be opened reads 0xFF
// everywhere and has said why on stderr. The virtual board reads its section
// "board" from settings.iniPath; cwd is the folder its chip store is kept
// relative to.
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
