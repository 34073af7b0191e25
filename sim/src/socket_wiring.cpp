#include "socket_wiring.h"

namespace quorvel::sim {
namespace {

constexpr SocketWiring kDip32{
    .addressHigh = {27, 26, 23, 25, 4, 28, 29, 3},
    .addressLow = {12, 11, 10, 9, 8, 7, 6, 5},
    .control = {2, 30, 31, 1, 22, 24, 0, 0}, // bit 6 switches the high voltages, bit 7 the pulls
    .data = kDip32DataPins,
    .tiedHigh = {0, 0},
    .routes = {{{.bit = 0, .supply = Supply::Vpp, .pin = 1},
                {.bit = 1, .supply = Supply::Vpp, .pin = 3},
                {.bit = 2, .supply = Supply::Vpp, .pin = 24},
                {.bit = 3, .supply = Supply::Vpp, .pin = 25},
                {.bit = 4, .supply = Supply::Vid, .pin = 26},
                {.bit = 5, .supply = Supply::Vcc, .pin = 28},
                {.bit = 6, .supply = Supply::Vcc, .pin = 30},
                {.bit = 7, .supply = Supply::Vcc, .pin = 32}}},
    .routeCount = 8,
};

constexpr bool supplyPinsKnown(const SocketWiring& wiring, PinMask known) {
    for (unsigned i = 0; i < wiring.routeCount; ++i)
        if ((known & pinMask(wiring.routes[i].pin)) == 0) return false;
    return true;
}
static_assert(supplyPinsKnown(kDip32, kDip32SupplyPins), "models rely on kDip32SupplyPins");

// P1 = A0-A7; P2.0-P2.5, P3.4, P3.5 = A8-A15; P2.6, P2.7, P3.6, ALE/PROG,
// P3.7, RST on latch 0xB; PSEN tied low; EA/Vpp tied high (internal program
// memory) unless Vpp is routed there.
constexpr SocketWiring kDip40{
    .addressHigh = {21, 22, 23, 24, 25, 26, 14, 15},
    .addressLow = {1, 2, 3, 4, 5, 6, 7, 8},
    .control = {27, 28, 16, 0, 30, 17, 0, 9},
    .data = kDip40DataPins,
    .tiedHigh = {31, 0},
    .routes = {{{.bit = 0, .supply = Supply::Vpp, .pin = 31}, {.bit = 7, .supply = Supply::Vcc, .pin = 40}}},
    .routeCount = 2,
};

void drive(SocketPins& pins, const std::array<std::uint8_t, 8>& wiring, unsigned byte) {
    for (unsigned bit = 0; bit < 8; ++bit)
        if (wiring[bit] != 0) pins.volts[wiring[bit]] = ((byte >> bit) & 1) ? kLogicHigh : 0;
}

} // namespace

const SocketWiring& socketWiring(SocketKind kind) { return kind == SocketKind::Dip32 ? kDip32 : kDip40; }

Supplies suppliesFromVoltageByte(std::uint8_t byte) {
    static constexpr Tenths kVcc[4] = {45, 50, 55, 60};
    const Tenths step = Tenths(10 * (byte & 0x0F));
    return Supplies{kVcc[(byte >> 4) & 3], Tenths((byte & 0x80) ? 205 - step : 260 - step),
                    Tenths((byte & 0x40) ? 120 : 140)};
}

void computeSocketPins(SocketKind kind, const std::array<std::uint8_t, 16>& latches, const Supplies& supplies,
                       SocketPins& pins) {
    const SocketWiring& wiring = socketWiring(kind);
    const bool boardDrives = (latches[latch::kBus] & kBusBoardDriverOff) == 0;
    pins.kind = kind;
    pins.boardData = boardDrives ? latches[latch::kData] : -1;
    pins.pullUp = (latches[latch::kControl] & kControlPullUp) != 0;
    pins.volts.fill(0);
    drive(pins, wiring.addressHigh, latches[latch::kAddressHigh]);
    drive(pins, wiring.addressLow, latches[latch::kAddressLow]);
    drive(pins, wiring.control, latches[latch::kControl]);
    const unsigned dataByte = unsigned(pins.boardDataOrPull());
    for (unsigned bit = 0; bit < 8; ++bit)
        pins.volts[std::size_t(wiring.data[bit])] = ((dataByte >> bit) & 1) ? kLogicHigh : 0;
    for (std::uint8_t pin : wiring.tiedHigh)
        if (pin != 0) pins.volts[pin] = kLogicHigh;

    const std::uint8_t routing = latches[latch::kRouting];
    if (routing == 0) return;
    const bool highVoltage = (latches[latch::kControl] & kControlHighVoltage) != 0;
    for (unsigned i = 0; i < wiring.routeCount; ++i) {
        const Route& r = wiring.routes[i];
        if (!((routing >> r.bit) & 1)) continue;
        switch (r.supply) {
        case Supply::Vcc: pins.volts[r.pin] = supplies.vcc; break;
        case Supply::Vpp: if (highVoltage) pins.volts[r.pin] = supplies.vpp; break;
        case Supply::Vid: if (highVoltage) pins.volts[r.pin] = supplies.vid; break;
        }
    }
}

} // namespace quorvel::sim
