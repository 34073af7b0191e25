// A port back end in front of the virtual board that counts register
// accesses: for tests that a command leaves the board alone, and for the
// benchmarks' floor (each access costs about 1 us on a real parallel port).
#pragma once

#include <cstdint>

#include "quorvel/platform/port_access.h"
#include "quorvel/sim/board.h"

namespace quorvel::testing {

class CountingPort final : public platform::PortBackend {
public:
    std::uint8_t read(std::uint16_t base, unsigned offset) override {
        ++accesses;
        return sim::board().read(base, offset);
    }
    void write(std::uint16_t base, unsigned offset, std::uint8_t value) override {
        ++accesses;
        sim::board().write(base, offset, value);
    }
    // The driver's latch sequences, counted as the register accesses they are
    // and handed to the board whole (its fast path).
    void writeLatch(std::uint16_t base, std::uint8_t data, std::uint8_t select, std::uint8_t rest) override {
        accesses += 3;
        sim::board().writeLatch(base, data, select, rest);
    }
    std::uint8_t readThrough(std::uint16_t base, std::uint8_t select, unsigned reads, std::uint8_t rest) override {
        accesses += 2 + (reads ? reads : 1);
        return sim::board().readThrough(base, select, reads, rest);
    }
    std::uint64_t accesses = 0;
};

} // namespace quorvel::testing
