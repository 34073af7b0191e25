#include "ppdev_port.h"

#include "quorvel/platform/parport_inventory.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quorvel/platform/diagnostics.h"

namespace quorvel::drivers {
namespace {

// What a user can do about an open or claim that failed with errno error.
std::string advice(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return "add yourself to the device's group (`sudo usermod -aG lp $USER`) and log in again";
    case EBUSY: return "another program or the printer driver holds the port (close it, or sudo rmmod lp)";
    default: return "load the parallel-port drivers (sudo modprobe parport_pc ppdev), or set [port] access=sim";
    }
}

} // namespace

std::string findParportDevice(const PpdevPaths& paths, std::uint16_t base) {
    platform::SystemPaths system;
    system.procRoot = paths.procRoot;
    system.devRoot = paths.devRoot;
    for (const platform::ParportEntry& port : platform::listParports(system))
        if (port.base == base) return port.devicePath;
    return {};
}

PpdevPort::PpdevPort(std::string device, PpdevPaths paths) : m_fixedDevice(std::move(device)), m_paths(std::move(paths)) {}

PpdevPort::~PpdevPort() { close(); }

void PpdevPort::close() {
    if (m_fd >= 0) {
        ::ioctl(m_fd, PPRELEASE);
        ::close(m_fd);
    }
    m_fd = -1;
    m_openDevice.clear();
}

void PpdevPort::failed(const std::string& what, int error) {
    platform::tellUser(what + ": " + std::strerror(error) + "; " + advice(error));
}

void PpdevPort::openFor(std::uint16_t base) {
    if (!m_fixedDevice.empty() && m_fd >= 0) { // a named device does not depend on the base
        m_base = base;
        return;
    }
    close();
    m_base = base;
    const std::string device = m_fixedDevice.empty() ? findParportDevice(m_paths, base) : m_fixedDevice;
    if (device.empty()) {
        platform::tellUser("no parallel port at " + platform::hexAddress(base) + " (none listed in " + m_paths.procRoot +
                           "/sys/dev/parport); load the parallel-port drivers (sudo modprobe parport_pc ppdev), "
                           "choose another port, or set [port] access=sim");
        return;
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        failed("cannot open " + device + " for the port at " + platform::hexAddress(base), errno);
        return;
    }
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
        const int error = errno;
        ::close(fd);
        failed("cannot claim " + device + " for the port at " + platform::hexAddress(base), error);
        return;
    }
    m_fd = fd;
    m_openDevice = device;
    int forward = 0;
    ::ioctl(m_fd, PPDATADIR, &forward);
    m_reverse = false;
    unsigned char control = 0;
    if (::ioctl(m_fd, PPRCONTROL, &control) == 0) m_control = std::uint8_t(control & 0x0F);
}

std::uint8_t PpdevPort::read(std::uint16_t base, unsigned offset) {
    if (!ready(base)) return 0xFF;
    unsigned char value = 0xFF;
    int rc = 0;
    switch (offset) {
    case platform::kPortData: rc = ::ioctl(m_fd, PPRDATA, &value); break;
    case platform::kPortStatus: rc = ::ioctl(m_fd, PPRSTATUS, &value); break;
    case platform::kPortControl:
        rc = ::ioctl(m_fd, PPRCONTROL, &value);
        value = std::uint8_t((value & 0x0F) | (m_control & 0xF0));
        break;
    case platform::kPortExtControl: return m_extControl;
    default: return 0xFF;
    }
    if (rc != 0) {
        if (!m_ioctlFailed) failed("reading " + m_openDevice, errno);
        m_ioctlFailed = true;
        return 0xFF;
    }
    return value;
}

void PpdevPort::write(std::uint16_t base, unsigned offset, std::uint8_t value) {
    if (!ready(base)) return;
    unsigned char byte = value;
    int rc = 0;
    switch (offset) {
    case platform::kPortData: rc = ::ioctl(m_fd, PPWDATA, &byte); break;
    case platform::kPortControl: {
        const bool reverse = (value & 0x20) != 0;
        if (reverse != m_reverse) { // ppdev moves bit 5 only through PPDATADIR
            int direction = reverse ? 1 : 0;
            rc = ::ioctl(m_fd, PPDATADIR, &direction);
            m_reverse = reverse;
        }
        byte = value & 0x0F;
        if (rc == 0) rc = ::ioctl(m_fd, PPWCONTROL, &byte);
        m_control = value;
        break;
    }
    case platform::kPortExtControl: {
        // Only the mode bits matter: 001 is byte (PS/2) mode, anything else compatibility mode.
        int mode = ((value >> 5) & 7) == 1 ? IEEE1284_MODE_BYTE : IEEE1284_MODE_COMPAT;
        rc = ::ioctl(m_fd, PPSETMODE, &mode);
        m_extControl = value;
        break;
    }
    default: return;
    }
    if (rc != 0) {
        if (!m_ioctlFailed) failed("writing " + m_openDevice, errno);
        m_ioctlFailed = true;
    }
}

} // namespace quorvel::drivers
