#include "quorvel/sim/board.h"

#include <cstdio>
#include <cstring>

#include "chip_store.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/text_case.h"
#include "socket_map.h"
#include "socket_wiring.h"

namespace quorvel::sim {
namespace {

// Codes whose latch takes the data byte: 0x1, 0x3, 0x5, 0x6, 0x7, 0x9, 0xB, 0xD, 0xF.
constexpr std::uint16_t kWriteLatches = 0xAAEA;
constexpr std::uint8_t kControlInput = 0x20; // data lines are inputs
constexpr std::uint8_t kStandby = 0x10;      // power latch: every supply off

bool samePins(const SocketPins& a, const SocketPins& b) {
    return a.boardData == b.boardData && a.pullUp == b.pullUp && a.volts == b.volts;
}

} // namespace

VirtualBoard::VirtualBoard() { recomputePins(SocketKind::Dip32, m_pins); }

VirtualBoard::~VirtualBoard() { saveChip(); }

std::uint8_t VirtualBoard::read(std::uint16_t, unsigned offset) {
    if (!m_attached) return 0xFF;
    switch (offset) {
    case platform::kPortData: return dataRead();
    case platform::kPortStatus: return std::uint8_t(0x87 | ((m_control & 0x0F) == 0x06 ? 0x08 : 0x00));
    case platform::kPortControl: return m_control;
    case platform::kPortExtControl: return m_extControl;
    default: return 0xFF;
    }
}

void VirtualBoard::write(std::uint16_t, unsigned offset, std::uint8_t value) {
    if (!m_attached) return;
    switch (offset) {
    case platform::kPortData: m_data = value; break;
    case platform::kPortControl: controlWritten(value); break;
    case platform::kPortExtControl: m_extControl = value; break;
    default: break;
    }
}

// The drivers' hot path: the same register accesses without the dispatch.
void VirtualBoard::writeLatch(std::uint16_t, std::uint8_t data, std::uint8_t select, std::uint8_t rest) {
    if (!m_attached) return;
    m_data = data;
    controlWritten(select);
    controlWritten(rest);
}

std::uint8_t VirtualBoard::readThrough(std::uint16_t, std::uint8_t select, unsigned reads, std::uint8_t rest) {
    if (!m_attached) return 0xFF;
    controlWritten(select);
    std::uint8_t value = dataRead();
    for (unsigned i = 1; i < reads; ++i) value = dataRead();
    controlWritten(rest);
    return value;
}

// A write latch takes the data byte when the control register leaves its
// code while the data lines are outputs.
void VirtualBoard::controlWritten(std::uint8_t value) {
    const std::uint8_t old = m_control;
    m_control = value;
    const unsigned code = old & 0x0F;
    if (((old ^ value) & 0x0F) != 0 && (old & kControlInput) == 0 && ((kWriteLatches >> code) & 1) != 0)
        takeLatch(code, m_data);
}

void VirtualBoard::takeLatch(unsigned code, std::uint8_t byte) {
    const std::uint8_t before = m_latch[code];
    m_latch[code] = byte;
    bool poweringDown = false;
    bool poweringUp = false;
    bool suppliesMoved = false; // a supply, its routing or the high-voltage switch
    switch (code) {
    case latch::kBus: m_latch[latch::kAddressHigh] = m_latch[latch::kAddressLow] = m_latch[latch::kData] = 0; break;
    case latch::kAux: return; // test points only
    case latch::kPower:
        m_latch[latch::kVoltage] = m_latch[latch::kControl] = m_latch[latch::kRouting] = 0;
        poweringDown = m_suppliesOn && (byte & kStandby) != 0;
        poweringUp = !m_suppliesOn && (byte & kStandby) == 0;
        m_suppliesOn = (byte & kStandby) == 0;
        m_supplies = supplies();
        suppliesMoved = true;
        break;
    default:
        if (before == byte) return; // no pin can have changed
        if (code == latch::kVoltage) m_supplies = supplies();
        suppliesMoved = code == latch::kVoltage || code == latch::kRouting ||
                        (code == latch::kControl && ((before ^ byte) & kControlHighVoltage) != 0);
        break;
    }
    if (m_chip) updatePins(suppliesMoved);
    if (poweringDown) saveChip();
    if (poweringDown || poweringUp) recordPower();
}

void VirtualBoard::recordPower() {
    if (m_powerRecord.empty()) return;
    // Plain and small: a run that is killed leaves "on" behind.
    if (std::FILE* f = std::fopen(m_powerRecord.c_str(), "w")) {
        std::fputs(m_suppliesOn ? "on\n" : "off\n", f);
        std::fclose(f);
    }
}


// Eight pins' levels for each byte of a pin mask.
constexpr std::array<std::array<Tenths, 8>, 256> kLevelsOfByte = [] {
    std::array<std::array<Tenths, 8>, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit) table[byte][bit] = ((byte >> bit) & 1) ? kLogicHigh : 0;
    return table;
}();

// The pins again from the tables. Logic levels are written eight pins at a
// time, only where a bit flipped; pins that carry a supply are put right
// after. The chip hears of it only when a level it watches (or, for the data
// pins, the data driver or the pulls) did change.
void VirtualBoard::updatePins(bool suppliesMoved) {
    const SocketMap& map = *m_map;
    const int boardData = (m_latch[latch::kBus] & kBusBoardDriverOff) == 0 ? int(m_latch[latch::kData]) : -1;
    const bool pullUp = (m_latch[latch::kControl] & kControlPullUp) != 0;
    PinMask changed = (boardData != m_pins.boardData || pullUp != m_pins.pullUp) ? map.data[0xFF] : 0;
    m_pins.boardData = boardData;
    m_pins.pullUp = pullUp;

    const PinMask logic = logicHighPins(map, m_latch, unsigned(m_pins.boardDataOrPull()));
    const PinMask routed = routedPins(map, m_latch);
    const PinMask flipped = logic ^ m_logicHigh;
    // Pins a supply reaches or left: compared one by one.
    const PinMask supplied = suppliesMoved ? (routed | m_routed) : 0;
    for (PinMask pins = supplied; pins != 0; pins &= pins - 1) {
        const unsigned pin = unsigned(__builtin_ctzll(pins));
        const Tenths level = ((routed >> pin) & 1) ? supplyLevel(map, pin, m_supplies)
                                                   : (((logic >> pin) & 1) ? kLogicHigh : 0);
        if (m_pins.volts[pin] == level) continue;
        m_pins.volts[pin] = level;
        changed |= pinMask(int(pin));
    }
    // Every other pin whose bit flipped and that no supply holds did change.
    changed |= flipped & ~routed & ~supplied;
    PinMask rewritten = 0;
    for (unsigned first = 0; first < 40; first += 8) {
        const unsigned byte = unsigned(logic >> first) & 0xFF;
        if (((flipped >> first) & 0xFF) == 0) continue;
        std::memcpy(&m_pins.volts[first], kLevelsOfByte[byte].data(), sizeof kLevelsOfByte[byte]);
        rewritten |= PinMask(0xFF) << first;
    }
    if ((flipped >> 40) & 1) {
        m_pins.volts[40] = ((logic >> 40) & 1) ? kLogicHigh : 0;
        rewritten |= pinMask(40);
    }
    for (PinMask pins = routed & rewritten; pins != 0; pins &= pins - 1) {
        const unsigned pin = unsigned(__builtin_ctzll(pins));
        m_pins.volts[pin] = supplyLevel(map, pin, m_supplies);
    }
    m_logicHigh = logic;
    m_routed = routed;
    if ((changed & m_watched) != 0) tellChip();
}

void VirtualBoard::pinsMayHaveChanged() {
    if (!m_chip) return;
    SocketPins now;
    recomputePins(m_pins.kind, now);
    if (samePins(now, m_pins)) return;
    m_pins = now;
    tellChip();
}

void VirtualBoard::tellChip() {
    EventTime time;
    m_chip->pinsChangedAt(m_pins, time);
    m_watched = m_chip->watchedPins();
}

void VirtualBoard::recomputePins(SocketKind kind, SocketPins& pins) {
    m_supplies = supplies();
    computeSocketPins(kind, m_latch, m_supplies, pins);
    m_map = &socketMap(kind);
    m_logicHigh = logicHighPins(*m_map, m_latch, unsigned(pins.boardDataOrPull()));
    m_routed = routedPins(*m_map, m_latch);
}

std::uint8_t VirtualBoard::dataRead() {
    if ((m_control & kControlInput) == 0) return m_data; // the port reads back its own output
    if ((m_control & 0x0F) == latch::kReadChip) return chipDataPins();
    return 0xFF; // positions 0x2 and 0xA, or nothing selected
}

std::uint8_t VirtualBoard::chipDataPins() {
    if (!m_chip) { // the board's driver, or the pulls
        if ((m_latch[latch::kBus] & kBusBoardDriverOff) == 0) return m_latch[latch::kData];
        return (m_latch[latch::kControl] & kControlPullUp) ? 0xFF : 0x00;
    }
    EventTime time;
    const int chipOut = m_chip->dataOutAt(m_pins, time);
    if (m_pins.boardData >= 0) // both drive: a low wins
        return std::uint8_t(m_pins.boardData & (chipOut >= 0 ? chipOut : 0xFF));
    return std::uint8_t(chipOut >= 0 ? chipOut : m_pins.boardDataOrPull());
}

Supplies VirtualBoard::supplies() const {
    return m_suppliesOn ? suppliesFromVoltageByte(m_latch[latch::kVoltage]) : Supplies{};
}

SocketPins VirtualBoard::socketPins(SocketKind kind) const {
    SocketPins pins;
    computeSocketPins(kind, m_latch, supplies(), pins);
    return pins;
}

// --- Configuration ---

void VirtualBoard::configure(const BoardConfig& config) {
    m_configuredByCode = true;
    m_iniConfig.reset();
    apply(config);
}

void VirtualBoard::apply(const BoardConfig& config) {
    takeChipOut();
    m_next = config.next;
    m_nextIndex = 0;
    m_chipName = config.chip;
    m_store = config.store;
    m_powerRecord = config.powerRecord;
    m_attached = config.attached;
    if (config.chip.empty() || platform::equalsNoCase(config.chip, "none")) return;
    std::unique_ptr<ChipModel> chip = makeChipModel(config.chip, config.faults);
    if (!chip) {
        platform::tellUser("virtual board: no part \"" + config.chip + "\" in the catalogue; the socket stays empty");
        return;
    }
    putChipIn(std::move(chip));
}

void VirtualBoard::insertChip(std::unique_ptr<ChipModel> chip) {
    m_configuredByCode = true;
    putChipIn(std::move(chip));
}

bool VirtualBoard::insertPart(std::string_view part, const ChipFaults& faults) {
    m_configuredByCode = true;
    std::unique_ptr<ChipModel> chip = makeChipModel(part, faults);
    if (!chip) {
        takeChipOut();
        return false;
    }
    putChipIn(std::move(chip));
    return true;
}

std::unique_ptr<ChipModel> VirtualBoard::removeChip() {
    m_configuredByCode = true;
    return takeChipOut();
}

bool VirtualBoard::insertNextPart(std::string* inserted) {
    if (m_suppliesOn) return false;  // nobody puts a chip into a live socket
    const std::string entry = m_nextIndex < m_next.size() ? m_next[m_nextIndex] : m_chipName;
    ++m_nextIndex;
    std::string part;
    ChipFaults faults;
    if (!parseNextPart(entry, part, faults)) part = "none";
    takeChipOut();
    if (inserted) *inserted = part;
    if (platform::equalsNoCase(part, "none")) return true;
    m_chip = makeChipModel(part, faults);
    if (!m_chip) {
        platform::tellUser("virtual board: no part \"" + part + "\" in the catalogue; the socket stays empty");
        if (inserted) *inserted = "none";
        return true;
    }
    m_savedState.clear();  // a fresh part replaces what the store held for its kind
    recomputePins(m_chip->socket(), m_pins);
    tellChip();
    return true;
}

void VirtualBoard::setAttached(bool attached) {
    m_configuredByCode = true;
    m_attached = attached;
}

void VirtualBoard::setStoreFolder(std::string folder) {
    m_configuredByCode = true;
    m_store = std::move(folder);
}

void VirtualBoard::putChipIn(std::unique_ptr<ChipModel> chip) {
    takeChipOut();
    m_chip = std::move(chip);
    if (!m_chip) return;
    if (!m_store.empty()) {
        const std::string file = storeFile(m_chip->partNumber());
        if (std::optional<std::vector<std::uint8_t>> state = readChipState(file)) {
            if (!m_chip->restoreState(*state))
                platform::tellUser("virtual board: " + file + " does not fit a " + std::string(m_chip->partNumber()) +
                                   "; the chip starts as made");
        }
    }
    m_savedState = m_chip->saveState();
    recomputePins(m_chip->socket(), m_pins);
    tellChip();
}

std::unique_ptr<ChipModel> VirtualBoard::takeChipOut() {
    saveChip();
    m_savedState.clear();
    std::unique_ptr<ChipModel> chip = std::move(m_chip);
    recomputePins(SocketKind::Dip32, m_pins);
    return chip;
}

void VirtualBoard::reset() {
    takeChipOut();
    m_store.clear();
    m_powerRecord.clear();
    m_attached = true;
    powerOn();
    m_configuredByCode = false;
    m_iniConfig.reset();
}

void VirtualBoard::powerOn() {
    m_data = 0;
    m_control = 0x0C;
    m_extControl = 0x15;
    m_latch = {};
    m_suppliesOn = false;
    m_supplies = supplies();
    pinsMayHaveChanged();
}

// --- Persistence ---

std::string VirtualBoard::storeFile(std::string_view part) const {
    return m_store.empty() ? std::string() : chipStateFile(m_store, part);
}

bool VirtualBoard::saveChip() {
    if (!m_chip || m_store.empty()) return true;
    std::vector<std::uint8_t> state = m_chip->saveState();
    if (state == m_savedState) return true;
    const std::string file = storeFile(m_chip->partNumber());
    std::string error;
    if (!writeChipState(m_store, file, state, error)) {
        // Each power-down tries again; the user hears of it once.
        const std::string failure = "cannot save the " + std::string(m_chip->partNumber()) + " to " + file + " (" +
                                    error + "); the next run finds its old contents";
        if (failure != m_saveFailure) platform::tellUser("virtual board: " + failure);
        m_saveFailure = failure;
        return false;
    }
    m_saveFailure.clear();
    m_savedState = std::move(state);
    return true;
}

VirtualBoard& board() {
    static VirtualBoard theBoard;
    return theBoard;
}

} // namespace quorvel::sim
