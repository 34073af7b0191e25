// A port back end in front of the virtual board that counts register
// accesses: each one costs about 1 us on a real parallel port, which gives
// the floor a real board could not go below.
#pragma once

#include <cstdint>

#include "quorvel/platform/port_access.h"
#include "quorvel/sim/board.h"

namespace quorvel::bench {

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
    std::uint64_t accesses = 0;
};

} // namespace quorvel::bench
