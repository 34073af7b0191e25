// TESTRAM: a 64 KB static RAM in the 32-pin socket, only for the board's
// own tests. A0-A15 on the EPROM address pins, /CE 22, /OE 24, /WE 31 (a
// write takes the data pins on the rising edge of /WE while /CE is low),
// Vcc on pin 32. Faults: stuck bits read 1 whatever is written.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvel/sim/chip_model.h"

namespace quorvel::sim::testing {

inline constexpr const char* kTestRamPart = "TESTRAM";

class TestRam final : public ChipModel {
public:
    explicit TestRam(ChipFaults faults = {});

    std::string_view partNumber() const override { return kTestRamPart; }
    SocketKind socket() const override { return SocketKind::Dip32; }
    void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) override;
    int dataOut(const SocketPins& pins, std::uint64_t nowNs) override;
    std::vector<std::uint8_t> saveState() const override { return m_memory; }
    bool restoreState(const std::vector<std::uint8_t>& state) override;

    static std::uint32_t addressOf(const SocketPins& pins);
    static bool powered(const SocketPins& pins) { return pins.at(32) >= 45; }

    std::vector<std::uint8_t>& memory() { return m_memory; }
    const ChipFaults& faults() const { return m_faults; }
    // Every delivery of the pins, in order.
    struct Delivery {
        SocketPins pins;
        std::uint64_t nowNs;
    };
    const std::vector<Delivery>& deliveries() const { return m_deliveries; }
    std::uint64_t lastDataOutNs() const { return m_lastDataOutNs; }

private:
    ChipFaults m_faults;
    std::vector<std::uint8_t> m_memory;
    std::vector<Delivery> m_deliveries;
    bool m_writeEnableLow = false;
    std::uint64_t m_lastDataOutNs = 0;
};

} // namespace quorvel::sim::testing
