// The kernel's parallel-port driver (/dev/parportN through ppdev): the
// device whose base address equals the driver's port base, claimed
// exclusively, looked up again when the base changes.
#pragma once

#include <cstdint>
#include <string>

#include "quorvel/platform/port_access.h"

namespace quorvel::drivers {

// Where the lookup reads: the proc tree and the device folder (tests pass fakes).
struct PpdevPaths {
    std::string procRoot = "/proc";
    std::string devRoot = "/dev";
};

// <devRoot>/parportN for the N whose <procRoot>/sys/dev/parport/parportN/base-addr
// starts with base (decimal, or 0x... hexadecimal); "" when none does.
std::string findParportDevice(const PpdevPaths& paths, std::uint16_t base);

class PpdevPort final : public platform::PortBackend {
public:
    // device: a fixed device path ([port] device=), or "" to look it up by base.
    explicit PpdevPort(std::string device, PpdevPaths paths = {});
    ~PpdevPort() override;

    std::uint8_t read(std::uint16_t base, unsigned offset) override;
    void write(std::uint16_t base, unsigned offset, std::uint8_t value) override;

    // The device claimed for the current base; "" when none could be opened.
    const std::string& openDevice() const { return m_openDevice; }

private:
    bool ready(std::uint16_t base) {
        if (base != m_base) openFor(base);
        return m_fd >= 0;
    }
    void openFor(std::uint16_t base);
    void close();
    void failed(const std::string& what, int error);

    std::string m_fixedDevice;
    PpdevPaths m_paths;
    int m_fd = -1;
    int m_base = -1;               // base the device was chosen for
    std::string m_openDevice;
    std::uint8_t m_control = 0x0C; // bits ppdev does not read back (4-7)
    std::uint8_t m_extControl = 0x15;
    bool m_reverse = false;
    bool m_ioctlFailed = false;
};

} // namespace quorvel::drivers
