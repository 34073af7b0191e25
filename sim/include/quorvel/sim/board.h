// The virtual programmer board: the parallel port's registers, the board's
// latches and supplies, and the 32-pin and 40-pin sockets with the chip model
// that sits in one of them. board.md describes the wiring it follows.
//
// It is a port back end, so a driver talks to it exactly as to a real port.
// Time comes from quorvel::platform::clockNanoseconds(), so tests that
// install a VirtualClock wait no wall time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/platform/port_access.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {

// The three programmable supplies in tenths of a volt; 0 while off.
struct Supplies {
    Tenths vcc = 0;
    Tenths vpp = 0;
    Tenths vid = 0;
};

// Section "board" of quorvel.ini, parsed.
struct BoardConfig {
    std::string chip;         // part number; empty or "none": empty socket
    std::string store;        // folder of the virtual chips' contents; empty: nothing persists
    std::string powerRecord;  // a file that holds "on" while the supplies are on, "off" after; empty: none
    ChipFaults faults;
    bool attached = true;     // false: no board on the port
    std::vector<std::string> next;  // the parts a production run inserts, in turn
};

// One entry of [board] next=: "PART", "none", or "PART/KEY=VALUE/..." with
// the keys stuck=ADDR:MASK, unstable=ADDR:MASK, weak=ADDR:PULSES and noerase=1.
// False when it is not understood.
bool parseNextPart(const std::string& entry, std::string& part, ChipFaults& faults);

struct SocketMap;

class VirtualBoard final : public platform::PortBackend {
public:
    VirtualBoard();
    ~VirtualBoard() override; // saves the chip in the socket
    VirtualBoard(const VirtualBoard&) = delete;
    VirtualBoard& operator=(const VirtualBoard&) = delete;

    // The port registers (the base is ignored: the board sits on any port).
    std::uint8_t read(std::uint16_t base, unsigned offset) override;
    void write(std::uint16_t base, unsigned offset, std::uint8_t value) override;
    void writeLatch(std::uint16_t base, std::uint8_t data, std::uint8_t select, std::uint8_t rest) override;
    std::uint8_t readThrough(std::uint16_t base, std::uint8_t select, unsigned reads, std::uint8_t rest) override;

    // --- Configuration. Every call here counts as "configured by code", after
    // which configureFromIni() leaves the board alone until reset().
    void configure(const BoardConfig& config);
    // Puts a chip in its socket: its saved state is loaded from the store
    // folder and it is told the current pins. Any chip already there is removed first.
    void insertChip(std::unique_ptr<ChipModel> chip);
    // A part from the catalogue; false (socket left empty) when it is unknown.
    bool insertPart(std::string_view part, const ChipFaults& faults = {});
    // Saves the chip's state and hands the model back; nullptr for an empty socket.
    std::unique_ptr<ChipModel> removeChip();
    void setAttached(bool attached);
    // The next chip of a production run: the socket's part is taken out and
    // the next entry of [board] next= goes in, fresh from the maker (blank,
    // whatever the store holds); after the list, a fresh part of chip=.
    // Refused (false, nothing changes) while the socket is powered. part:
    // what went in ("none" for an empty socket).
    bool insertNextPart(std::string* part = nullptr);
    void setStoreFolder(std::string folder);

    // Section "board" of <iniPath>, unless the board was configured by code.
    // Relative store folders are taken from cwd; the default is <cwd>/virtual-chips.
    // The same section as last time leaves the board as it is (a driver
    // loaded again finds its chip where it was). Returns true when the ini
    // configures the board.
    bool configureFromIni(const std::string& iniPath, const std::string& cwd);
    bool configuredByCode() const { return m_configuredByCode; }

    // Back to the board as made: power-on registers and latches, attached,
    // empty socket (the chip is saved first), no store folder, not configured.
    void reset();
    // Power-on registers and latches only; the chip stays.
    void powerOn();

    // --- Inspection.
    std::uint8_t latch(unsigned code) const { return m_latch[code & 0x0F]; }
    std::uint8_t dataRegister() const { return m_data; }
    std::uint8_t controlRegister() const { return m_control; }
    std::uint8_t extendedControl() const { return m_extControl; }
    bool attached() const { return m_attached; }
    bool suppliesOn() const { return m_suppliesOn; }
    bool highVoltageOn() const { return (m_latch[0xB] & 0x40) != 0; }
    Supplies supplies() const;
    // The pins of either socket as they are now.
    SocketPins socketPins(SocketKind kind) const;
    // The byte that read position 0xE returns now.
    std::uint8_t chipDataPins();
    ChipModel* chip() { return m_chip.get(); }
    const std::string& storeFolder() const { return m_store; }
    // <store>/<part>.bin; empty without a store folder.
    std::string storeFile(std::string_view part) const;
    // Saves the chip now (only when its state changed since the last load or
    // save). False when writing failed; the first failure of a kind is
    // printed, the retries at later power-downs are not.
    bool saveChip();
    // Why the chip's last save failed; empty once a save succeeds.
    const std::string& saveFailure() const { return m_saveFailure; }

private:
    void controlWritten(std::uint8_t value);
    void takeLatch(unsigned code, std::uint8_t byte);
    void pinsMayHaveChanged();
    void recordPower();
    void updatePins(bool suppliesMoved);
    void tellChip();
    // Pins from scratch; also the supplies and the map the latch writes use.
    void recomputePins(SocketKind kind, SocketPins& pins);
    std::uint8_t dataRead();
    void apply(const BoardConfig& config);
    void putChipIn(std::unique_ptr<ChipModel> chip);
    std::unique_ptr<ChipModel> takeChipOut();

    // Port registers and latches: the hot path.
    std::uint8_t m_data = 0;
    std::uint8_t m_control = 0x0C;
    std::uint8_t m_extControl = 0x15;
    bool m_attached = true;
    bool m_suppliesOn = false;
    std::array<std::uint8_t, 16> m_latch{};
    SocketPins m_pins;              // what the chip was last told
    const SocketMap* m_map = nullptr; // of m_pins.kind
    Supplies m_supplies;            // supplies(), kept with the latches
    std::uint64_t m_logicHigh = 0;  // pins of m_pins at logic high before the supplies (bit n = pin n)
    std::uint64_t m_routed = 0;     // pins of m_pins that carry a supply
    PinMask m_watched = kEveryPin;  // the chip's watchedPins() since its last delivery
    std::unique_ptr<ChipModel> m_chip;

    std::string m_store;
    std::string m_powerRecord;
    std::vector<std::uint8_t> m_savedState; // the chip's state as last loaded or saved
    std::string m_saveFailure;
    bool m_configuredByCode = false;
    std::optional<BoardConfig> m_iniConfig; // what configureFromIni() applied last
    std::vector<std::string> m_next;        // [board] next=
    std::size_t m_nextIndex = 0;
    std::string m_chipName;                 // [board] chip=
};

// The process-wide board that the drivers' sim back end talks to.
VirtualBoard& board();

// Section "board" read through a key lookup (value or "" when missing), for
// configureFromIni() and its tests. Addresses and masks are hexadecimal (with
// or without 0x), counts decimal:
//   chip=27C256 | none        store=<folder>        attached=0
//   power=<file>              "on" / "off" as the supplies go (what a run left)
//   stuck=ADDR:MASK,...       bits of MASK never program to 0 at ADDR
//   unstable=ADDR:MASK,...   EPROM: bits of MASK at ADDR read inverted every other time the part is powered
//   weak=ADDR:PULSES,...      the byte at ADDR takes only after PULSES pulses
//   margin=ADDR:PULSES,...    28F: once it takes, PULSES more before it passes program verify
//   nopoll=ADDR,...           flash: DQ7 data polling never shows the true bit there
//   noerase=1                 the chip never erases
//   next=ENTRY,...            production runs: each inserted chip in turn (see parseNextPart)
//   erasepasses=N             a full erase needs N pulses or commands (else the part's typical count)
BoardConfig parseBoardConfig(const std::function<std::string(const std::string& key)>& lookup,
                             const std::string& cwd);

} // namespace quorvel::sim
