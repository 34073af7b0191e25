#include "quorvel/host/driver_binding.h"

#include <cstdio>

#include "quorvel/host/doctor.h"
#include "quorvel/host/services.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/profile.h"

namespace quorvel::host {

namespace {

void clearDriverSlots(ControlBlock& cb) {
    cb.bdport = nullptr;
    cb.voltage = nullptr;
    cb.VccTable = nullptr;
    cb.VppTable = nullptr;
    cb.VidTable = nullptr;
}

} // namespace

std::uint16_t acceptedPort(int configured) {
    const auto port = static_cast<std::uint16_t>(configured);
    switch (port) {
    case QV_PORT_LPT1:
    case QV_PORT_LPT2:
    case QV_PORT_LPT3:
        return port;
    default:
        return kDefaultPort;
    }
}

DriverBinding::~DriverBinding() = default;

void DriverBinding::release(ControlBlock& cb) {
    if (m_portadr) m_lastPort = *m_portadr;
    clearDriverSlots(cb);
    m_init = nullptr;
    m_portadr = nullptr;
    m_library.reset();
}

std::optional<int> DriverBinding::bind(const std::string& path, platform::ProfileStore& profile, ControlBlock& cb,
                                       std::optional<std::uint16_t> port, const platform::PortSettings* portSettings) {
    release(cb);
    if (port) m_lastPort = *port; // kept for the settings even when this bind fails

    // dlopen("") would hand back the program itself.
    platform::DynamicLibrary library;
    if (path.empty() || !library.open(path)) {
        const std::string reason = path.empty() ? "no driver is set (\"driver\" in [main])" : library.error();
        platform::messageBox("Can't load driver: " + path + "\r\n" + reason, QV_MB_OK);
        return std::nullopt;
    }
    auto init = reinterpret_cast<QvInitFn>(library.symbol(QV_DRIVER_INIT));
    auto bdport = reinterpret_cast<QvBdportFn>(library.symbol(QV_DRIVER_BDPORT));
    auto voltage = reinterpret_cast<QvVoltageFn>(library.symbol(QV_DRIVER_VOLTAGE));
    auto portadr = static_cast<std::uint16_t*>(library.symbol(QV_DRIVER_PORTADR));
    auto vccTable = static_cast<const std::uint16_t*>(library.symbol(QV_DRIVER_VCCTABLE));
    auto vppTable = static_cast<const std::uint16_t*>(library.symbol(QV_DRIVER_VPPTABLE));
    auto vidTable = static_cast<const std::uint16_t*>(library.symbol(QV_DRIVER_VIDTABLE));
    // The library stays loaded after "Wrong Driver", but nothing of it is used.
    m_library.emplace(std::move(library));
    if (!init || !bdport || !voltage || !portadr || !vccTable || !vppTable || !vidTable) {
        platform::messageBox("Wrong Driver", QV_MB_OK);
        return std::nullopt;
    }

    // The port comes from the ini file, not from the last binding, unless the
    // caller names one (a port chosen together with this driver).
    *portadr = port ? *port : acceptedPort(profile.getInt("main", "port", kDefaultPort));
    m_init = init;
    m_portadr = portadr;
    m_lastPort = *portadr;

    cb.bdport = bdport;
    cb.voltage = voltage;
    cb.VccTable = vccTable;
    cb.VppTable = vppTable;
    cb.VidTable = vidTable;
    fillServiceSlots(cb);

    const int result = m_init();
    if ((result & 0xFFFF) != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "Hardware error: %02X", result & 0xFF);
        const PortChoice choice = portSettings ? portChoice(*portSettings, profile.getInt("main", "port", kDefaultPort))
                                               : readPortChoice(profile);
        platform::messageBox(std::string(text) + "\r\n" + hardwareErrorHint(choice, result), QV_MB_OK);
    }
    return result & 0xFFFF;
}

std::optional<int> DriverBinding::runPortTest() {
    if (!m_init) return std::nullopt;
    return m_init();
}

std::uint16_t DriverBinding::port() const { return m_portadr ? *m_portadr : m_lastPort; }

void DriverBinding::setPort(std::uint16_t port) {
    if (m_portadr) *m_portadr = port;
    m_lastPort = port;
}

} // namespace quorvel::host
