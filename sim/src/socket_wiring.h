// How the board's latches and supplies reach the pins of its two sockets.
#pragma once

#include <array>
#include <cstdint>

#include "quorvel/sim/board.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {

// Fills pins (all but kind) from the latches and the supplies.
void computeSocketPins(SocketKind kind, const std::array<std::uint8_t, 16>& latch, const Supplies& supplies,
                       SocketPins& pins);

// The three supplies that the voltage byte of latch 0x3 selects (supplies on).
Supplies suppliesFromVoltageByte(std::uint8_t byte);

} // namespace quorvel::sim
