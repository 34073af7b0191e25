#include "socket_wiring.h"

namespace quorvel::sim {
namespace {

enum class Source : std::uint8_t {
    Open,      // nothing: reads 0 V
    Latch,     // a latch bit
    Data,      // a data line: board driver, or the pulls
    HeldLow,   // ground, or a pin the board ties low
    HeldHigh,  // a pin the board ties high
};

enum class Supply : std::uint8_t { Vcc, Vpp, Vid };

struct PinSource {
    Source source = Source::Open;
    std::uint8_t latch = 0;
    std::uint8_t bit = 0;
};

// Latch 0xF bit -> supply and pin.
struct Route {
    std::uint8_t bit;
    Supply supply;
    std::uint8_t pin;
};

struct SocketWiring {
    std::array<PinSource, 41> pins{};
    std::array<Route, 8> routes{};
    std::uint8_t routeCount = 0;
};

constexpr PinSource latchBit(unsigned latch, unsigned bit) {
    return {Source::Latch, std::uint8_t(latch), std::uint8_t(bit)};
}
constexpr PinSource dataBit(unsigned bit) { return {Source::Data, 0, std::uint8_t(bit)}; }

constexpr SocketWiring makeDip32() {
    SocketWiring w;
    constexpr int addressHigh[8] = {27, 26, 23, 25, 4, 28, 29, 3};
    constexpr int addressLow[8] = {12, 11, 10, 9, 8, 7, 6, 5};
    constexpr int control[6] = {2, 30, 31, 1, 22, 24};
    for (unsigned bit = 0; bit < 8; ++bit) {
        w.pins[addressHigh[bit]] = latchBit(0x1, bit);
        w.pins[addressLow[bit]] = latchBit(0x9, bit);
        w.pins[kDip32DataPins[bit]] = dataBit(bit);
    }
    for (unsigned bit = 0; bit < 6; ++bit) w.pins[control[bit]] = latchBit(0xB, bit);
    w.pins[16] = {Source::HeldLow};
    w.routes = {{{0, Supply::Vpp, 1},
                 {1, Supply::Vpp, 3},
                 {2, Supply::Vpp, 24},
                 {3, Supply::Vpp, 25},
                 {4, Supply::Vid, 26},
                 {5, Supply::Vcc, 28},
                 {6, Supply::Vcc, 30},
                 {7, Supply::Vcc, 32}}};
    w.routeCount = 8;
    return w;
}

constexpr SocketWiring makeDip40() {
    SocketWiring w;
    for (unsigned bit = 0; bit < 8; ++bit) {
        w.pins[1 + bit] = latchBit(0x9, bit);      // P1
        w.pins[kDip40DataPins[bit]] = dataBit(bit); // P0
    }
    for (unsigned bit = 0; bit < 6; ++bit) w.pins[21 + bit] = latchBit(0x1, bit); // P2.0-P2.5
    w.pins[14] = latchBit(0x1, 6);                                               // P3.4
    w.pins[15] = latchBit(0x1, 7);                                               // P3.5
    w.pins[27] = latchBit(0xB, 0);                                               // P2.6
    w.pins[28] = latchBit(0xB, 1);                                               // P2.7
    w.pins[16] = latchBit(0xB, 2);                                               // P3.6
    w.pins[17] = latchBit(0xB, 5);                                               // P3.7
    w.pins[30] = latchBit(0xB, 4);                                               // ALE/PROG
    w.pins[9] = latchBit(0xB, 7);                                                // RST
    w.pins[29] = {Source::HeldLow};                                              // PSEN
    w.pins[20] = {Source::HeldLow};                                              // GND
    w.pins[31] = {Source::HeldHigh}; // EA/Vpp: internal program memory unless Vpp is routed there
    w.routes[0] = {0, Supply::Vpp, 31};
    w.routes[1] = {7, Supply::Vcc, 40};
    w.routeCount = 2;
    return w;
}

constexpr SocketWiring kDip32 = makeDip32();
constexpr SocketWiring kDip40 = makeDip40();

} // namespace

Supplies suppliesFromVoltageByte(std::uint8_t byte) {
    static constexpr Tenths kVcc[4] = {45, 50, 55, 60};
    const Tenths step = Tenths(10 * (byte & 0x0F));
    return Supplies{kVcc[(byte >> 4) & 3], Tenths((byte & 0x80) ? 205 - step : 260 - step),
                    Tenths((byte & 0x40) ? 120 : 140)};
}

void computeSocketPins(SocketKind kind, const std::array<std::uint8_t, 16>& latch, const Supplies& supplies,
                       SocketPins& pins) {
    const SocketWiring& wiring = kind == SocketKind::Dip32 ? kDip32 : kDip40;
    const bool boardDrives = (latch[0x5] & 0x02) == 0;
    pins.kind = kind;
    pins.boardData = boardDrives ? latch[0xD] : -1;
    pins.pullUp = (latch[0xB] & 0x80) != 0;
    const unsigned dataByte = unsigned(pins.boardDataOrPull());
    for (std::size_t pin = 1; pin < wiring.pins.size(); ++pin) {
        const PinSource& s = wiring.pins[pin];
        bool high = false;
        switch (s.source) {
        case Source::Open:
        case Source::HeldLow: high = false; break;
        case Source::HeldHigh: high = true; break;
        case Source::Latch: high = (latch[s.latch] >> s.bit) & 1; break;
        case Source::Data: high = (dataByte >> s.bit) & 1; break;
        }
        pins.volts[pin] = high ? kLogicHigh : 0;
    }
    const std::uint8_t routing = latch[0xF];
    const bool highVoltage = (latch[0xB] & 0x40) != 0;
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
