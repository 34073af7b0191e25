// The socket wiring as lookup tables: from a latch byte straight to the
// pins it holds high, and from the routing byte to the pins that carry a
// supply. With these a latch write costs a few table reads and touches only
// the pins that moved.
#pragma once

#include <array>
#include <cstdint>

#include "socket_wiring.h"

namespace quorvel::sim {

struct SocketMap {
    SocketKind kind = SocketKind::Dip32;
    // latch byte -> pins it holds at logic high
    std::array<PinMask, 256> addressHigh{}; // latch 0x1
    std::array<PinMask, 256> addressLow{};  // latch 0x9
    std::array<PinMask, 256> control{};     // latch 0xB
    std::array<PinMask, 256> data{};        // the byte on the data pins
    PinMask tiedHigh = 0;
    // routing byte (latch 0xF) -> pins that get Vcc, and pins that get Vpp or
    // Vid once the high voltages are switched on
    std::array<PinMask, 256> vccRoutes{};
    std::array<PinMask, 256> highVoltageRoutes{};
    std::array<Supply, 41> supplyAt{}; // the supply routed to a pin, for pins in the route tables
};

const SocketMap& socketMap(SocketKind kind);

// Every pin at logic high before the supplies are routed; dataByte is the
// byte on the data pins (the board's driver or the pulls).
inline PinMask logicHighPins(const SocketMap& map, const std::array<std::uint8_t, 16>& latches, unsigned dataByte) {
    return map.addressHigh[latches[latch::kAddressHigh]] | map.addressLow[latches[latch::kAddressLow]] |
           map.control[latches[latch::kControl]] | map.data[dataByte] |
           map.tiedHigh;
}

// The pins a supply reaches now; they show the supply instead of their logic level.
inline PinMask routedPins(const SocketMap& map, const std::array<std::uint8_t, 16>& latches) {
    const std::uint8_t routing = latches[latch::kRouting];
    const bool highVoltage = (latches[latch::kControl] & kControlHighVoltage) != 0;
    return map.vccRoutes[routing] | (highVoltage ? map.highVoltageRoutes[routing] : 0);
}

inline Tenths supplyLevel(const SocketMap& map, unsigned pin, const Supplies& supplies) {
    switch (map.supplyAt[pin]) {
    case Supply::Vcc: return supplies.vcc;
    case Supply::Vpp: return supplies.vpp;
    case Supply::Vid: return supplies.vid;
    }
    return 0;
}

} // namespace quorvel::sim
