#include "direct_port.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port_selection.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QUORVEL_HAVE_IOPERM 1
#endif

namespace quorvel::drivers {

#ifdef QUORVEL_HAVE_IOPERM
namespace {

class DirectPort final : public platform::PortBackend {
public:
    std::uint8_t read(std::uint16_t base, unsigned offset) override {
        return ready(base) ? inb(std::uint16_t(base + offset)) : 0xFF;
    }
    void write(std::uint16_t base, unsigned offset, std::uint8_t value) override {
        if (ready(base)) outb(value, std::uint16_t(base + offset));
    }

private:
    // Asks for the three registers and the extended control register of each new base.
    bool ready(std::uint16_t base) {
        if (base == m_base) return m_granted;
        m_base = base;
        m_granted = ::ioperm(base, 3, 1) == 0 && ::ioperm(base + 0x402u, 1, 1) == 0;
        if (!m_granted)
            std::fprintf(stderr,
                         "quorvel: no direct access to the port at 0x%X (ioperm: %s); run as root, or use "
                         "[port] access=ppdev in quorvel.ini\n",
                         unsigned(base), std::strerror(errno));
        return m_granted;
    }

    int m_base = -1;
    bool m_granted = false;
};

} // namespace

std::shared_ptr<platform::PortBackend> openDirectPort() { return std::make_shared<DirectPort>(); }

#else

std::shared_ptr<platform::PortBackend> openDirectPort() {
    return std::make_shared<UnreachablePort>(
        "[port] access=direct needs an x86 machine; use access=ppdev in quorvel.ini");
}

#endif

} // namespace quorvel::drivers
