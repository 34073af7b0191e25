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

    // The register sequences of a driver's latch write and read, in one call
    // so a back end in this process (the virtual board) can skip the
    // per-register dispatch. The defaults are exactly these accesses.
    // Data register, then control = select, then control = rest.
    virtual void writeLatch(std::uint16_t base, std::uint8_t data, std::uint8_t select, std::uint8_t rest) {
        write(base, kPortData, data);
        write(base, kPortControl, select);
        write(base, kPortControl, rest);
    }
    // Control = select, `reads` reads of the data register (the last one
    // counts; at least one), control = rest.
    virtual std::uint8_t readThrough(std::uint16_t base, std::uint8_t select, unsigned reads, std::uint8_t rest) {
        write(base, kPortControl, select);
        std::uint8_t value = read(base, kPortData);
        for (unsigned i = 1; i < reads; ++i) value = read(base, kPortData);
        write(base, kPortControl, rest);
        return value;
    }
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
