// What the flash models share: where a flash part's pins sit in the 32-pin
// socket, and the bus decoding of a write strobe.
//
// 32-pin parts use the JEDEC pinout (A18 or Vpp on pin 1, /WE on pin 31, Vcc
// on 32). The board's 32 KB flash rows drive a 28-pin part in the 27C256
// pinout whose pin 1 (socket pin 3) is the write enable or Vpp and whose Vcc
// is pin 28 (socket 30); its A0-A14 land on the same socket pins as a 32-pin
// part's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "chip_notes.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim::flash {

constexpr std::uint64_t kNsPerUs = 1000;
constexpr std::uint64_t kNsPerMs = 1000 * kNsPerUs;

// Socket pins of A0..A18.
constexpr std::array<int, 19> kAddressPins{12, 11, 10, 9, 8, 7, 6, 5, 27, 26, 23, 25, 4, 28, 29, 3, 2, 30, 1};
constexpr int kPinCe = 22;
constexpr int kPinOe = 24;
constexpr int kPinA9 = 26;

// Socket pins of one package as the board wires it.
struct FlashPackage {
    int pins;       // 28 or 32
    int vccPin;     // socket pin of Vcc
    int wePin;      // socket pin of /WE; 0 when writes are /CE-controlled only
    int vppPin;     // socket pin of Vpp; 0 for 5 V-only parts
};
constexpr FlashPackage kDip32Jedec{.pins = 32, .vccPin = 32, .wePin = 31, .vppPin = 0};
constexpr FlashPackage kDip28WeOnPin1{.pins = 28, .vccPin = 30, .wePin = 3, .vppPin = 0};
constexpr FlashPackage kDip32Vpp{.pins = 32, .vccPin = 32, .wePin = 31, .vppPin = 1};
constexpr FlashPackage kDip28VppOnPin1{.pins = 28, .vccPin = 30, .wePin = 0, .vppPin = 3};

// Every flash part of the lists runs from 5 V; below this it is unpowered.
constexpr Tenths kVccMin = 40;
// A9 at or above this selects the identifier codes (datasheets: 11.5 V).
constexpr Tenths kVidMin = 115;
constexpr Tenths kVidMax = 130;

inline std::uint32_t addressOn(const SocketPins& pins, unsigned addressBits) {
    std::uint32_t address = 0;
    for (unsigned bit = 0; bit < addressBits; ++bit)
        if (pins.high(kAddressPins[bit])) address |= 1u << bit;
    return address;
}

inline unsigned addressBitsFor(std::uint32_t size) {
    unsigned bits = 0;
    while ((1u << bits) < size) ++bits;
    return bits;
}

// The bus as one part sees it at one moment.
struct FlashBus {
    bool powered = false;
    bool ceLow = false;
    bool oeLow = false;
    bool weLow = false;
    // A write cycle runs while /CE and /WE are low and /OE is high.
    bool writing() const { return powered && ceLow && weLow && !oeLow; }
    bool reading() const { return powered && ceLow && oeLow; }
};

inline FlashBus busOn(const SocketPins& pins, const FlashPackage& package) {
    FlashBus bus;
    bus.powered = pins.at(package.vccPin) >= kVccMin;
    bus.ceLow = pins.low(kPinCe);
    bus.oeLow = pins.low(kPinOe);
    // A part without /WE takes a write whenever /CE is low with /OE high.
    bus.weLow = package.wePin == 0 ? true : pins.low(package.wePin);
    return bus;
}

// Says once per operation that the part is driven outside its datasheet.
class DatasheetWarning {
public:
    void warn(std::string_view part, const char* what) {
        if (m_warned) return;
        m_warned = true;
        tellDatasheetBreach(part, what);
    }
    void operationOver() { m_warned = false; }

private:
    bool m_warned = false;
};

} // namespace quorvel::sim::flash
