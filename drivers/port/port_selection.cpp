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

std::shared_ptr<platform::PortBackend> openSimPort(const std::string& iniPath, const std::string& cwd) {
    sim::VirtualBoard& board = sim::board();
    board.configureFromIni(iniPath, cwd); // unless a test configured it
    // The board is process-wide; the driver only borrows it.
    return std::shared_ptr<platform::PortBackend>(std::shared_ptr<void>(), &board);
}

} // namespace

UnreachablePort::UnreachablePort(const std::string& reason) {
    platform::tellUser(reason);
}

std::shared_ptr<platform::PortBackend> openPort(const PortSettings& settings, const std::string& cwd) {
    const std::string access = settings.accessUsed();
    if (access == "sim") return openSimPort(settings.iniPath, cwd);
    if (access == "ppdev") return std::make_shared<PpdevPort>(settings.device);
    if (access == "direct") return openDirectPort();
    return std::make_shared<UnreachablePort>("[port] access=" + settings.access + " in " + settings.iniPath +
                                             " is not known; use ppdev, direct or sim");
}

void PortConnection::connect() {
    if (platform::portBackendInstalled()) {
        m_owner = platform::portBackend();
    } else {
        // The settings the host read; a driver loaded without a host reads
        // the settings file of the current folder.
        const std::string cwd = currentDirectory();
        const std::optional<PortSettings> handed = platform::handedPortSettings();
        m_owner = openPort(handed ? *handed : platform::readPortSettings(platform::ProfileStore(cwd + "/quorvel.ini")),
                           cwd);
    }
    m_backend = m_owner.get();
}

void PortConnection::release() {
    m_backend = nullptr;
    m_owner.reset();
}

} // namespace quorvel::drivers
