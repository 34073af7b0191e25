// How the board's latches and supplies reach the pins of its two sockets.
#pragma once

#include <array>
#include <cstdint>

#include "quorvel/sim/board.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {

enum class Supply : std::uint8_t { Vcc, Vpp, Vid };

// Latch 0xF bit -> supply and pin.
struct Route {
    std::uint8_t bit;
    Supply supply;
    std::uint8_t pin;
};

// Which pin each bit of latches 0x1, 0x9 and 0xB and of the data lines
// drives (0: none), the pins tied high, and the supply routes. Pins not named
// (ground, unconnected, ties to low) read 0 V. No pin has two logic drivers
// and no pin two routes.
struct SocketWiring {
    std::array<std::uint8_t, 8> addressHigh{}; // latch 0x1
    std::array<std::uint8_t, 8> addressLow{};  // latch 0x9
    std::array<std::uint8_t, 8> control{};     // latch 0xB
    std::array<int, 8> data{};
    std::array<std::uint8_t, 2> tiedHigh{};
    std::array<Route, 8> routes{};
    std::uint8_t routeCount = 0;
};

const SocketWiring& socketWiring(SocketKind kind);

// Fills pins (all but kind) from the latches and the supplies.
void computeSocketPins(SocketKind kind, const std::array<std::uint8_t, 16>& latch, const Supplies& supplies,
                       SocketPins& pins);

// The three supplies that the voltage byte of latch 0x3 selects (supplies on).
Supplies suppliesFromVoltageByte(std::uint8_t byte);

} // namespace quorvel::sim
