#include "socket_map.h"

namespace quorvel::sim {
namespace {

constexpr PinMask pinBit(unsigned pin) { return PinMask(1) << pin; }

// byte -> the pins of its set bits
template <typename Pins>
std::array<PinMask, 256> byteTable(const Pins& pinOfBit) {
    std::array<PinMask, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (((byte >> bit) & 1) && pinOfBit[bit] != 0) table[byte] |= pinBit(unsigned(pinOfBit[bit]));
    return table;
}

SocketMap buildMap(SocketKind kind) {
    const SocketWiring& wiring = socketWiring(kind);
    SocketMap map;
    map.kind = kind;
    map.addressHigh = byteTable(wiring.addressHigh);
    map.addressLow = byteTable(wiring.addressLow);
    map.control = byteTable(wiring.control);
    map.data = byteTable(wiring.data);
    for (std::uint8_t pin : wiring.tiedHigh)
        if (pin != 0) map.tiedHigh |= pinBit(pin);
    for (unsigned routing = 0; routing < 256; ++routing)
        for (unsigned i = 0; i < wiring.routeCount; ++i) {
            const Route& r = wiring.routes[i];
            if (!((routing >> r.bit) & 1)) continue;
            (r.supply == Supply::Vcc ? map.vccRoutes : map.highVoltageRoutes)[routing] |= pinBit(r.pin);
        }
    for (unsigned i = 0; i < wiring.routeCount; ++i) map.supplyAt[wiring.routes[i].pin] = wiring.routes[i].supply;
    return map;
}

const SocketMap kDip32Map = buildMap(SocketKind::Dip32);
const SocketMap kDip40Map = buildMap(SocketKind::Dip40);

} // namespace

const SocketMap& socketMap(SocketKind kind) { return kind == SocketKind::Dip32 ? kDip32Map : kDip40Map; }

} // namespace quorvel::sim
