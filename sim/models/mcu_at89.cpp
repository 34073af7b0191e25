// AT89C51-family microcontrollers in the 40-pin socket, parallel programming.
//
// Pin use as the board wires it: P1 = A0-A7, P2.0-P2.5 = A8-A13, P3.4/P3.5 =
// A14/A15, P0 = data, P2.6/P2.7/P3.6/P3.7 = mode, ALE/PROG = program strobe,
// EA/Vpp = programming voltage, RST high for every programming mode, PSEN low.
// A program or lock pulse starts a self-timed write cycle; reads of code data
// during it show the complement of bit 7 (data polling). Lock bit 1 stops
// further programming; lock bits 1 and 2 together stop verify as well, and
// code reads then give FF (the datasheet leaves the value open). A chip erase
// (10 ms PROG pulse at 12 V) clears the array and the lock bits.
#include "quorvel/sim/chip_model.h"

#include <algorithm>

#include "chip_notes.h"

namespace quorvel::sim {
namespace {

constexpr int kPinRst = 9;
constexpr int kPinP26 = 27, kPinP27 = 28, kPinP36 = 16, kPinP37 = 17;
constexpr int kPinPsen = 29, kPinAleProg = 30, kPinEaVpp = 31, kPinVcc = 40;
constexpr std::array<int, 16> kAddressPins{1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26, 14, 15};

constexpr Tenths kVccMin = 40, kVccMax = 65;
constexpr Tenths kVppMin = 115, kVppMax = 130; // 12 V +- 0.5 V, with a little slack upward
constexpr std::uint64_t kUs = 1000;
constexpr std::uint64_t kWriteCycleNs = 1000 * kUs;  // self-timed byte and lock-bit write
constexpr std::uint64_t kProgPulseMaxNs = 110 * kUs; // longest program pulse of the datasheet
constexpr std::uint64_t kErasePulseMinNs = 10000 * kUs;

enum class Mode { None, WriteCode, ReadCode, Lock1, Lock2, Lock3, ChipErase, ReadSignature };

struct ModeRow {
    bool p26, p27, p36, p37;
    Mode mode;
};
// The programming modes of the datasheet, keyed by P2.6, P2.7, P3.6, P3.7.
constexpr ModeRow kModes[] = {
    {.p26 = false, .p27 = true, .p36 = true, .p37 = true, .mode = Mode::WriteCode},
    {.p26 = false, .p27 = false, .p36 = true, .p37 = true, .mode = Mode::ReadCode},
    {.p26 = true, .p27 = true, .p36 = true, .p37 = true, .mode = Mode::Lock1},
    {.p26 = true, .p27 = true, .p36 = false, .p37 = false, .mode = Mode::Lock2},
    {.p26 = true, .p27 = false, .p36 = true, .p37 = false, .mode = Mode::Lock3},
    {.p26 = true, .p27 = false, .p36 = false, .p37 = false, .mode = Mode::ChipErase},
    {.p26 = false, .p27 = false, .p36 = false, .p37 = false, .mode = Mode::ReadSignature},
};

struct PartInfo {
    const char* part;
    const char* description;
    std::uint32_t arraySize;           // bytes of flash actually present
    std::array<std::uint8_t, 3> signature; // at 0x30, 0x31, 0x32
    bool listed;                           // named by the mcuprog chip list
};

constexpr PartInfo kParts[] = {
    {.part = "AT89C51",
     .description = "4 KB flash 8051, 12 V parallel programming, signature 1E 51 FF",
     .arraySize = 4096, .signature = {0x1E, 0x51, 0xFF}, .listed = true},
    {.part = "AT89C52",
     .description = "8 KB flash 8051, 12 V parallel programming, signature 1E 52 FF",
     .arraySize = 8192, .signature = {0x1E, 0x52, 0xFF}, .listed = true},
    // Board-row models of the 32 KB row: no chip list names them.
    {.part = "AT89C55",
     .description = "board-row model, 20 KB flash 8051 in a 32 KB address space (above 20 KB reads FF), signature 1E 55 FF",
     .arraySize = 20480, .signature = {0x1E, 0x55, 0xFF}, .listed = false},
    {.part = "AT89C51RC",
     .description = "board-row model, 32 KB flash 8051 as the board's 32 KB row drives it (the real part needs P3.3 and "
                    "6.5 V and keeps its signature elsewhere), signature 1E 51 FF",
     .arraySize = 32768, .signature = {0x1E, 0x51, 0xFF}, .listed = false},
};

class At89ParallelModel final : public ChipModel {
public:
    At89ParallelModel(const PartInfo& info, const ChipFaults& faults)
        : m_info(info), m_faults(faults), m_code(info.arraySize, 0xFF) {}

    std::string_view partNumber() const override { return m_info.part; }
    SocketKind socket() const override { return SocketKind::Dip40; }

    void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) override {
        finishWriteCycle(nowNs);
        if (!powered(pins)) {
            if (m_busy) warnOnce("power removed during a write cycle; the byte is lost");
            m_busy = false;
            m_progLow = false;
            m_warned = false; // the operation is over; the next one may warn again
            return;
        }
        bool progHigh = pins.high(kPinAleProg);
        if (m_progLow && progHigh) {
            m_progLow = false;
            progPulseEnded(pins, nowNs);
        } else if (!m_progLow && !progHigh && inProgramming(pins)) {
            m_progLow = true;
            m_pulseStartNs = nowNs;
            m_pulseMode = modeOf(pins);
            m_pulseAddress = addressOf(pins);
            m_pulseData = pins.boardDataOrPull();
        }
        if (pins.at(kPinVcc) > kVccMax) warnOnce("Vcc above 6.5 V");
        if (pins.at(kPinEaVpp) > kVppMax) warnOnce("EA/Vpp above 13 V");
    }

    int dataOut(const SocketPins& pins, std::uint64_t nowNs) override {
        finishWriteCycle(nowNs);
        if (!powered(pins) || !inProgramming(pins) || pins.low(kPinAleProg)) return -1;
        std::uint32_t address = addressOf(pins);
        switch (modeOf(pins)) {
        case Mode::ReadCode:
            if (m_busy) return (codeAt(address) & 0x7F) | (~m_busyData & 0x80);
            if (m_lock[0] && m_lock[1]) return 0xFF; // verify disabled
            return codeAt(address);
        case Mode::ReadSignature:
            if (address >= 0x30 && address <= 0x32) return m_info.signature[address - 0x30];
            return 0xFF;
        default:
            return -1;
        }
    }

    std::vector<std::uint8_t> saveState() const override {
        std::vector<std::uint8_t> state(m_code);
        state.push_back(std::uint8_t((m_lock[0] ? 1 : 0) | (m_lock[1] ? 2 : 0) | (m_lock[2] ? 4 : 0)));
        return state;
    }

    bool restoreState(const std::vector<std::uint8_t>& state) override {
        if (state.size() != m_code.size() + 1) return false;
        std::copy(state.begin(), state.end() - 1, m_code.begin());
        for (int bit = 0; bit < 3; ++bit) m_lock[bit] = (state.back() >> bit) & 1;
        return true;
    }

private:
    static bool powered(const SocketPins& pins) { return pins.at(kPinVcc) >= kVccMin; }
    // Every parallel mode needs RST high and PSEN low.
    static bool inProgramming(const SocketPins& pins) { return pins.high(kPinRst) && pins.low(kPinPsen); }

    static Mode modeOf(const SocketPins& pins) {
        for (const ModeRow& row : kModes)
            if (pins.high(kPinP26) == row.p26 && pins.high(kPinP27) == row.p27 && pins.high(kPinP36) == row.p36 &&
                pins.high(kPinP37) == row.p37)
                return row.mode;
        return Mode::None;
    }

    static std::uint32_t addressOf(const SocketPins& pins) {
        std::uint32_t address = 0;
        for (std::size_t bit = 0; bit < kAddressPins.size(); ++bit)
            if (pins.high(kAddressPins[bit])) address |= 1u << bit;
        return address;
    }

    std::uint8_t codeAt(std::uint32_t address) const {
        return address < m_code.size() ? m_code[address] : 0xFF;
    }

    void warnOnce(const char* what) {
        if (m_warned) return;
        m_warned = true;
        tellDatasheetBreach(m_info.part, what);
    }

    void progPulseEnded(const SocketPins& pins, std::uint64_t nowNs) {
        std::uint64_t width = nowNs - m_pulseStartNs;
        Tenths vpp = pins.at(kPinEaVpp);
        if (modeOf(pins) != m_pulseMode || addressOf(pins) != m_pulseAddress) return; // not a clean pulse
        if (vpp < kVppMin) return; // without 12 V on EA/Vpp nothing is programmed
        if (m_busy) {
            warnOnce("program pulse during a write cycle; ignored");
            return;
        }
        switch (m_pulseMode) {
        case Mode::WriteCode:
            if (width > kProgPulseMaxNs) tellPulseStretched(m_info.part, "program", width / kUs);
            startWriteCycle(nowNs, m_pulseData);
            if (!m_lock[0]) programByte(m_pulseAddress, std::uint8_t(m_pulseData));
            break;
        case Mode::Lock1: case Mode::Lock2: case Mode::Lock3:
            if (width > kProgPulseMaxNs) tellPulseStretched(m_info.part, "lock", width / kUs);
            startWriteCycle(nowNs, 0xFF);
            m_lock[int(m_pulseMode) - int(Mode::Lock1)] = true;
            break;
        case Mode::ChipErase:
            if (width < kErasePulseMinNs) {
                warnOnce("erase pulse shorter than 10 ms; nothing erased");
                return;
            }
            erasePulse();
            break;
        default:
            break;
        }
    }

    // A byte write only clears bits; the new contents show once the cycle ends.
    void programByte(std::uint32_t address, std::uint8_t data) {
        if (address >= m_code.size()) return;
        unsigned& pulses = m_pulsesSeen[address];
        ++pulses;
        auto needed = m_faults.pulsesNeeded.find(address);
        if (needed != m_faults.pulsesNeeded.end() && pulses < needed->second) return;
        std::uint8_t keep = 0;
        auto stuck = m_faults.stuckHigh.find(address);
        if (stuck != m_faults.stuckHigh.end()) keep = stuck->second;
        m_pendingAddress = address;
        m_pendingValue = std::uint8_t(m_code[address] & (data | keep));
        m_pendingWrite = true;
    }

    // Each pulse clears the next share of the array; the lock bits go with the last one.
    void erasePulse() {
        if (m_faults.neverErases) return;
        unsigned passes = std::max(1u, m_faults.erasePasses);
        ++m_erasePulses;
        std::size_t end = m_code.size() * std::min(m_erasePulses, passes) / passes;
        std::fill(m_code.begin(), m_code.begin() + std::ptrdiff_t(end), std::uint8_t(0xFF));
        if (m_erasePulses >= passes) {
            m_lock = {false, false, false};
            m_erasePulses = 0;
            m_pulsesSeen.clear();
        }
    }

    void startWriteCycle(std::uint64_t nowNs, int data) {
        m_busy = true;
        m_busyUntilNs = nowNs + kWriteCycleNs;
        m_busyData = std::uint8_t(data);
        m_pendingWrite = false;
    }

    void finishWriteCycle(std::uint64_t nowNs) {
        if (!m_busy || nowNs < m_busyUntilNs) return;
        m_busy = false;
        if (m_pendingWrite) m_code[m_pendingAddress] = m_pendingValue;
        m_pendingWrite = false;
    }

    const PartInfo& m_info;
    ChipFaults m_faults;
    std::vector<std::uint8_t> m_code;
    std::array<bool, 3> m_lock{false, false, false};
    std::map<std::uint32_t, unsigned> m_pulsesSeen;
    unsigned m_erasePulses = 0;

    bool m_progLow = false;
    std::uint64_t m_pulseStartNs = 0;
    Mode m_pulseMode = Mode::None;
    std::uint32_t m_pulseAddress = 0;
    int m_pulseData = 0xFF;

    bool m_busy = false;
    std::uint64_t m_busyUntilNs = 0;
    std::uint8_t m_busyData = 0xFF;
    bool m_pendingWrite = false;
    std::uint32_t m_pendingAddress = 0;
    std::uint8_t m_pendingValue = 0xFF;
    bool m_warned = false;
};

bool registerAll() {
    for (const PartInfo& info : kParts)
        registerChipModel(
            {.part = info.part,
             .description = info.description,
             .make = [&info](const ChipFaults& faults) { return std::make_unique<At89ParallelModel>(info, faults); },
             .facts = {.module = info.listed ? "MCUPROG" : "",
                       .size = info.arraySize,
                       // Read ID shows the byte at 0x32 in bits 16-23, 0x30 in 8-15, 0x31 in 0-7.
                       .identifier = std::uint32_t(info.signature[2]) << 16 | std::uint32_t(info.signature[0]) << 8 |
                                     info.signature[1],
                       .identifierConfirmed = info.listed,
                       .vppMin = kVppMin,
                       .vppMax = kVppMax}});
    return true;
}

const bool registered = registerAll();

} // namespace
} // namespace quorvel::sim
