// The bound port driver: its library, its seven exports and the ControlBlock
// slots that hand them to the chip modules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quorvel/driver_abi.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/dynlib.h"
#include "quorvel/platform/port_settings.h"

namespace quorvel::platform {
class ProfileStore;
}

namespace quorvel::host {

inline constexpr std::uint16_t kDefaultPort = QV_PORT_LPT1;

// The port base the host uses for a configured value: 888, 632 and 956 as
// they are, anything else 888 (low 16 bits of the ini value).
std::uint16_t acceptedPort(int configured);

class DriverBinding {
public:
    DriverBinding() = default;
    DriverBinding(const DriverBinding&) = delete;
    DriverBinding& operator=(const DriverBinding&) = delete;
    ~DriverBinding();

    // Releases any bound driver, loads path, resolves the seven exports,
    // stores port, or without one the ini's "port", into portadr, fills the
    // ControlBlock (driver slots and the host services) and calls init. Shows
    // "Can't load driver: %s" (the loader's reason on a second line), "Wrong
    // Driver" or "Hardware error: %02X" (with a second line: the first port
    // check that fails); only the first two fail.
    // The result of the port test (init's, 0 when it passed) once the driver
    // is bound, even when the test failed; nullopt when it could not be
    // bound: the driver slots of cb are then null and bound() is false.
    // portSettings: the [port] record the host read, for the second line of
    // "Hardware error"; without it that section is read from profile.
    std::optional<int> bind(const std::string& path, platform::ProfileStore& profile, ControlBlock& cb,
                            std::optional<std::uint16_t> port = std::nullopt,
                            const platform::PortSettings* portSettings = nullptr);
    // Forgets the driver: the ControlBlock's driver slots become null; the
    // library is closed.
    void release(ControlBlock& cb);
    // The driver's init again (its port test and, when that passes, the
    // board reset); nullopt when no driver is bound.
    std::optional<int> runPortTest();

    bool bound() const { return m_portadr != nullptr; }
    // The driver's port variable when bound, else the last good value.
    std::uint16_t port() const;
    void setPort(std::uint16_t port);

private:
    std::optional<platform::DynamicLibrary> m_library;
    QvInitFn m_init = nullptr;
    std::uint16_t* m_portadr = nullptr;
    std::uint16_t m_lastPort = kDefaultPort;
};

} // namespace quorvel::host
