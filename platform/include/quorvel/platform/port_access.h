// The one way the drivers reach the parallel port: single bytes at
// base + 0 (data), + 1 (status), + 2 (control) and + 0x402 (extended control).
#pragma once

#include <cstdint>
#include <memory>

namespace quorvel::platform {

enum PortRegister : unsigned {
    kPortData = 0,
    kPortStatus = 1,
    kPortControl = 2,
    kPortExtControl = 0x402,
};

class PortBackend {
public:
    virtual ~PortBackend() = default;
    virtual std::uint8_t read(std::uint16_t base, unsigned offset) = 0;
    virtual void write(std::uint16_t base, unsigned offset, std::uint8_t value) = 0;
};

// Process-wide back end used by the loaded driver. Tests and the driver's
// start-up install one; with none installed every read gives 0xFF.
void installPortBackend(std::shared_ptr<PortBackend> backend);
std::shared_ptr<PortBackend> portBackend();
void releasePortBackend();
// True when someone has installed a back end (portBackend() itself installs
// the absent port on first use, which counts too).
bool portBackendInstalled();

} // namespace quorvel::platform
