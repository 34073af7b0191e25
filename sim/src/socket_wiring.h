// How the board's latches and supplies reach the pins of its two sockets.
#pragma once

#include <array>
#include <cstdint>

#include "quorvel/driver_abi.h"
#include "quorvel/sim/board.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {

// The board's latches by code: the index of each in the latch table.
namespace latch {
constexpr unsigned kAddressHigh = QV_PORT_LATCH(QV_LATCH_ADDR_HIGH);
constexpr unsigned kVoltage = QV_PORT_LATCH(QV_LATCH_VOLTAGE);
constexpr unsigned kBus = QV_PORT_LATCH(QV_LATCH_BUS);
constexpr unsigned kAux = QV_PORT_LATCH(QV_LATCH_AUX);
constexpr unsigned kPower = QV_PORT_LATCH(QV_LATCH_POWER);
constexpr unsigned kAddressLow = QV_PORT_LATCH(QV_LATCH_ADDR_LOW);
constexpr unsigned kControl = QV_PORT_LATCH(QV_LATCH_CONTROL);
constexpr unsigned kData = QV_PORT_LATCH(QV_LATCH_DATA);
constexpr unsigned kReadChip = QV_PORT_LATCH(QV_READ_CHIP);
constexpr unsigned kRouting = QV_PORT_LATCH(QV_LATCH_ROUTING);
} // namespace latch

// Bits of the bus and control latches.
constexpr std::uint8_t kBusBoardDriverOff = 0x02; // the chip may drive the data pins
constexpr std::uint8_t kControlHighVoltage = 0x40;
constexpr std::uint8_t kControlPullUp = 0x80;     // undriven data lines float high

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
void computeSocketPins(SocketKind kind, const std::array<std::uint8_t, 16>& latches, const Supplies& supplies,
                       SocketPins& pins);

// The three supplies that the voltage byte of latch 0x3 selects (supplies on).
Supplies suppliesFromVoltageByte(std::uint8_t byte);

} // namespace quorvel::sim
