// What a chip in the virtual board's socket sees and does.
//
// The board turns its latches and supplies into a level on every socket pin
// and asks the chip model what it drives on its data pins. A model follows its
// datasheet on those pins; it never sees port registers or command words.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/platform/clock.h"

namespace quorvel::sim {

// Levels in tenths of a volt, as everywhere in Quorvel.
using Tenths = std::uint16_t;
// A latch output that is set drives its pin at TTL high.
constexpr Tenths kLogicHigh = 50;
// Anything at or above this reads as a logic 1.
constexpr Tenths kLogicThreshold = 20;

enum class SocketKind { Dip32, Dip40 };

// Socket pin numbers of the data lines, bit 0 first.
inline constexpr std::array<int, 8> kDip32DataPins{13, 14, 15, 17, 18, 19, 20, 21};
inline constexpr std::array<int, 8> kDip40DataPins{39, 38, 37, 36, 35, 34, 33, 32};

// Parts sit bottom-aligned: a 28-pin part's pin 1 in socket pin 3, a 24-pin
// part's in socket pin 5; both rows shift by the same amount.
constexpr int dip32SocketPin(int packagePins, int packagePin) {
    return packagePin + (32 - packagePins) / 2;
}

// A set of socket pins: bit n = socket pin n.
using PinMask = std::uint64_t;
constexpr PinMask kEveryPin = ~PinMask(0);
constexpr PinMask pinMask(int pin) { return PinMask(1) << pin; }
// The pins of the 32-pin socket that a supply can reach; every other pin
// only ever carries a logic level.
constexpr PinMask kDip32SupplyPins = pinMask(1) | pinMask(3) | pinMask(24) | pinMask(25) | pinMask(26) | pinMask(28) |
                                     pinMask(30) | pinMask(32);

// The state of one socket's pins as the chip sees it.
struct SocketPins {
    SocketKind kind = SocketKind::Dip32;
    std::array<Tenths, 41> volts{}; // index = socket pin number (1-based)
    int boardData = -1;             // byte the board drives on the data pins; -1 when its driver is off
    bool pullUp = false;            // undriven data lines float high (true) or low

    Tenths at(int pin) const { return volts[std::size_t(pin)]; }
    bool high(int pin) const { return volts[std::size_t(pin)] >= kLogicThreshold; }
    bool low(int pin) const { return !high(pin); }
    // The byte on the data pins as the board presents it (driver or pulls).
    int boardDataOrPull() const { return boardData >= 0 ? boardData : (pullUp ? 0xFF : 0x00); }
    const std::array<int, 8>& dataPins() const { return kind == SocketKind::Dip32 ? kDip32DataPins : kDip40DataPins; }
};

// Faults injected for tests (ini section "board" or the C++ interface).
struct ChipFaults {
    std::map<std::uint32_t, std::uint8_t> stuckHigh; // address -> bits that never program to 0
    std::map<std::uint32_t, unsigned> pulsesNeeded;  // address -> program pulses before the byte takes
    std::map<std::uint32_t, unsigned> marginPulses;  // 28F: address -> further pulses, once the byte reads
                                                     // programmed, before it holds at the program-verify margin
    std::set<std::uint32_t> noDataPolling;           // flash: DQ7 never shows the true bit at these addresses
    std::map<std::uint32_t, std::uint8_t> unstable;  // EPROM: address -> bits that read inverted every other power-up
    bool neverErases = false;
    unsigned erasePasses = 0;                        // pulses (or erase commands) a full erase needs;
                                                     // 0: the part's own typical count
};

// The moment of one board event. The process clock is read only when a model
// asks, and at most once per event: most pin changes (an address moving
// during a read) need no time at all, and a clock read costs more than the
// rest of the event.
class EventTime {
public:
    EventTime() = default;
    explicit EventTime(std::uint64_t ns) : m_ns(ns), m_known(true) {}
    std::uint64_t ns() {
        if (!m_known) {
            m_ns = platform::clockNanoseconds();
            m_known = true;
        }
        return m_ns;
    }

private:
    std::uint64_t m_ns = 0;
    bool m_known = false;
};

class ChipModel {
public:
    virtual ~ChipModel() = default;

    virtual std::string_view partNumber() const = 0;
    virtual SocketKind socket() const = 0;

    // The socket's pins changed at nowNs (nanoseconds on the process clock).
    virtual void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) = 0;
    // The byte the chip drives on its data pins now, or -1 while its outputs are off.
    virtual int dataOut(const SocketPins& pins, std::uint64_t nowNs) = 0;

    // What the board calls. A model that needs the time only for some events
    // overrides these and asks time.ns() just then; the defaults read it
    // every time.
    virtual void pinsChangedAt(const SocketPins& pins, EventTime& time) { pinsChanged(pins, time.ns()); }
    virtual int dataOutAt(const SocketPins& pins, EventTime& time) { return dataOut(pins, time.ns()); }
    // The pins whose changes the model must hear of now; a change of any
    // other pin alone is not delivered (the pins handed over later show it).
    // Asked when the chip goes in and after every pinsChangedAt(). Changes
    // of boardData or pullUp count as changes of the data pins.
    virtual PinMask watchedPins() const { return kEveryPin; }

    // Everything that survives a power cycle (array, lock bits, ...), for the store folder.
    virtual std::vector<std::uint8_t> saveState() const = 0;
    // Returns false when the saved state does not fit this part; the chip then stays as made.
    virtual bool restoreState(const std::vector<std::uint8_t>& state) = 0;

    // The chip under a UV eraser's lamp for the full time. False for a part
    // without a window (erased electrically, or not at all).
    virtual bool uvErase() { return false; }
};

// The catalogue of parts the virtual board knows. Each chip family registers
// its parts from its own table of datasheet figures (one row per part):
//   static const bool registered =
//       registerChipModel({.part = "27C256", .description = "...", .make = make27C256});
//
// Each entry also carries the facts a module's chip list must agree with;
// a test holds the shipped chip lists against them.
struct PartFacts {
    std::string module;        // the chip list that names the part ("UVEPROM"); empty: a board-row model only
    std::uint32_t size = 0;    // bytes
    std::uint32_t identifier = 0; // as the module's Read ID shows it
    bool identifierConfirmed = false; // false: the chip list has no id= for it
    Tenths vppMin = 0, vppMax = 0;    // programming voltage window; both 0: no programming voltage
};

struct ChipCatalogueEntry {
    std::string part;        // part number as written in the ini's "chip=" (matched without case)
    std::string description; // datasheet facts worth knowing, one line
    std::function<std::unique_ptr<ChipModel>(const ChipFaults&)> make;
    PartFacts facts{};
};

bool registerChipModel(ChipCatalogueEntry entry);
const std::vector<ChipCatalogueEntry>& chipCatalogue();
// nullptr when the part is unknown.
std::unique_ptr<ChipModel> makeChipModel(std::string_view part, const ChipFaults& faults = {});

} // namespace quorvel::sim
