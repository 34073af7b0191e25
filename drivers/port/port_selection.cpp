#include "port_selection.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "direct_port.h"
#include "port_connection.h"
#include "quorvel/platform/diagnostics.h"
#include "ppdev_port.h"
#include "quorvel/platform/profile.h"
#include "quorvel/platform/text_case.h"
#include "quorvel/sim/board.h"

namespace quorvel::drivers {
namespace {

std::string currentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::shared_ptr<platform::PortBackend> openSimPort(const std::string& cwd) {
    sim::VirtualBoard& board = sim::board();
    board.configureFromIni(cwd + "/quorvel.ini", cwd); // unless a test configured it
    // The board is process-wide; the driver only borrows it.
    return std::shared_ptr<platform::PortBackend>(std::shared_ptr<void>(), &board);
}

} // namespace

UnreachablePort::UnreachablePort(const std::string& reason) {
    platform::tellUser(reason);
}

PortSettings readPortSettings(const std::string& iniPath) {
    const platform::ProfileStore ini(iniPath);
    PortSettings settings;
    settings.access = platform::lowerCase(ini.getString("port", "access", "ppdev"));
    if (settings.access.empty()) settings.access = "ppdev";
    settings.device = ini.getString("port", "device");
    return settings;
}

std::shared_ptr<platform::PortBackend> openPort(const PortSettings& settings, const std::string& cwd) {
    if (settings.access == "sim") return openSimPort(cwd);
    if (settings.access == "ppdev") return std::make_shared<PpdevPort>(settings.device);
    if (settings.access == "direct") return openDirectPort();
    return std::make_shared<UnreachablePort>("[port] access=" + settings.access +
                                             " in quorvel.ini is not known; use ppdev, direct or sim");
}

void PortConnection::connect() {
    if (platform::portBackendInstalled()) {
        m_owner = platform::portBackend();
    } else {
        const std::string cwd = currentDirectory();
        m_owner = openPort(readPortSettings(cwd + "/quorvel.ini"), cwd);
    }
    m_backend = m_owner.get();
}

void PortConnection::release() {
    m_backend = nullptr;
    m_owner.reset();
}

} // namespace quorvel::drivers
