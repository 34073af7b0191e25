// 12 V bulk-erase flash of the 28F series (Intel 28F256A-28F020, AMD
// Am28F256-Am28F020): a command register that takes single-byte commands only
// while Vpp is at 12 V, and reads the array like an EPROM otherwise.
//
// 0x40 (or 0x10) then address/data: a program pulse that lasts until the next
// write or until Vpp goes away, and takes when it lasted 10 us. 0x20 0x20: an
// erase pulse that ends the same way; a part needs about 100 pulses of 10 ms
// (the typical 1 s chip erase), each erasing the next share of the array. 0xC0
// (program verify) ends a program pulse and reads the array at the program
// margin; 0xA0 (erase verify) ends an erase pulse and reads the array. 0x90
// gives the identifier codes at addresses 0 and 1, also given with 12 V on A9;
// 0x00 and 0xFF read the array.
//
// What the datasheets' algorithms guard against is modelled too: an erase
// that starts while some byte is not 00h over-erases those bytes, which then
// no longer program; a byte that reads programmed but has not yet passed
// program verify (fault "margin") loses those bits when the part is powered
// off.
#include <algorithm>
#include <map>
#include <vector>

#include "flash_pins.h"

namespace quorvel::sim {
namespace {

using namespace flash;

struct VppPart {
    const char* part;
    const char* description;
    std::uint32_t size;
    FlashPackage package;
    std::uint8_t manufacturer;
    std::uint8_t device;
    bool listed;               // named by the flashvpp chip list
    bool identifierConfirmed;  // the identifier comes from a datasheet or flashrom
};

constexpr Tenths kVppMin = 114, kVppMax = 126; // 12.0 V +- 5 %
constexpr Tenths kVppCommandsOff = 65;         // at or below: read-only, the register resets
constexpr std::uint64_t kProgramPulseNs = 10 * kNsPerUs;
constexpr std::uint64_t kErasePulseNs = 10 * kNsPerMs;
// The sheets' typical chip erase, 1 s, in 10 ms pulses; the fault
// "erasepasses" gives a slower (or faster) part.
constexpr unsigned kTypicalErasePulses = 100;

#define PART_28F256_WIRING \
    " Modelled as the board's 32 KB flash row wires it: 28-pin 27C256 pinout, Vpp on pin 1, writes /CE-controlled " \
    "with /OE high (the real part comes in the 32-pin JEDEC pinout with /WE on pin 31)"

// The listed parts first, then the board-row models (figures of the family,
// not confirmed for the part; no chip list names them).
constexpr VppPart kParts[] = {
    {.part = "28F010",
     .description = "128 KB 12 V flash (Intel), IDs 89 B4, 10 us program and 10 ms erase pulses",
     .size = 131072, .package = kDip32Vpp, .manufacturer = 0x89, .device = 0xB4, .listed = true,
     .identifierConfirmed = true},
    {.part = "Am28F010",
     .description = "128 KB 12 V flash (AMD), identifier not confirmed (modelled as 01 A7), 10 us program and 10 ms "
                    "erase pulses",
     .size = 131072, .package = kDip32Vpp, .manufacturer = 0x01, .device = 0xA7, .listed = true,
     .identifierConfirmed = false},
    {.part = "Am28F512",
     .description = "64 KB 12 V flash (AMD), identifier not confirmed (modelled as 01 25), 10 us program and 10 ms erase "
                    "pulses",
     .size = 65536, .package = kDip32Vpp, .manufacturer = 0x01, .device = 0x25, .listed = true,
     .identifierConfirmed = false},
    {.part = "CAT28F512",
     .description = "64 KB 12 V flash (Catalyst, an Intel second source), IDs 31 B8, 10 us program and 10 ms erase "
                    "pulses",
     .size = 65536, .package = kDip32Vpp, .manufacturer = 0x31, .device = 0xB8, .listed = true,
     .identifierConfirmed = true},
    {.part = "28F020",
     .description = "256 KB 12 V flash (Intel), IDs 89 BD, 10 us program and 10 ms erase pulses",
     .size = 262144, .package = kDip32Vpp, .manufacturer = 0x89, .device = 0xBD, .listed = true,
     .identifierConfirmed = true},
    {.part = "Am28F020",
     .description = "256 KB 12 V flash (AMD), identifier not confirmed (modelled as 01 2A), 10 us program and 10 ms "
                    "erase pulses",
     .size = 262144, .package = kDip32Vpp, .manufacturer = 0x01, .device = 0x2A, .listed = true,
     .identifierConfirmed = false},
    {.part = "28F256A",
     .description = "board-row model, 32 KB 12 V flash (Intel), IDs 89 B9." PART_28F256_WIRING,
     .size = 32768, .package = kDip28VppOnPin1, .manufacturer = 0x89, .device = 0xB9, .listed = false,
     .identifierConfirmed = true},
    {.part = "Am28F256",
     .description = "board-row model, 32 KB 12 V flash (AMD), IDs 01 A1." PART_28F256_WIRING,
     .size = 32768, .package = kDip28VppOnPin1, .manufacturer = 0x01, .device = 0xA1, .listed = false,
     .identifierConfirmed = false},
    {.part = "28F512",
     .description = "board-row model, 64 KB 12 V flash (Intel), IDs 89 B8, 10 us program and 10 ms erase pulses",
     .size = 65536, .package = kDip32Vpp, .manufacturer = 0x89, .device = 0xB8, .listed = false,
     .identifierConfirmed = true},
};
#undef PART_28F256_WIRING

// PulseOver: a pulse ended without its verify command; reads the array.
enum class Mode {
    ReadArray, Identify, ProgramSetup, Programming, EraseSetup, Erasing, ProgramVerify, EraseVerify, PulseOver
};

class VppFlashModel final : public ChipModel {
public:
    VppFlashModel(const VppPart& part, const ChipFaults& faults)
        : m_part(part), m_faults(faults), m_addressBits(addressBitsFor(part.size)), m_array(part.size, 0xFF),
          m_overErased(part.size, false) {}

    std::string_view partNumber() const override { return m_part.part; }
    SocketKind socket() const override { return SocketKind::Dip32; }

    void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) override {
        const FlashBus bus = busOn(pins, m_part.package);
        const Tenths vpp = pins.at(m_part.package.vppPin);
        if (!bus.powered || vpp <= kVppCommandsOff) {
            // Without 12 V the command register is off and comes back reading the array.
            endPulse(nowNs);
            m_mode = Mode::ReadArray;
            if (!bus.powered) {
                loseBitsBelowMargin();
                m_warning.operationOver();
            }
            m_bus = bus;
            return;
        }
        if (vpp < kVppMin || vpp > kVppMax) m_warning.warn(m_part.part, "Vpp outside 12 V +- 5 %");
        if (pins.at(kPinA9) > kVidMax) m_warning.warn(m_part.part, "A9 above the identifier voltage range");
        if (!m_bus.writing() && bus.writing()) m_latchedAddress = addressOn(pins, m_addressBits);
        if (m_bus.writing() && !bus.writing() && vpp >= kVppMin)
            writeCycle(m_latchedAddress, std::uint8_t(pins.boardDataOrPull()), nowNs);
        m_bus = bus;
    }

    int dataOut(const SocketPins& pins, std::uint64_t nowNs) override {
        if (!m_bus.reading()) return -1;
        if (m_mode == Mode::Programming)
            m_warning.warn(m_part.part, "program pulse ended by a read, not by program verify");
        endPulse(nowNs);
        const std::uint32_t address = addressOn(pins, m_addressBits);
        if (pins.at(kPinA9) >= kVidMin || m_mode == Mode::Identify) return identifier(address);
        if (m_mode == Mode::ProgramVerify) return m_array[address] | belowMargin(address);
        return m_array[address];
    }

    std::vector<std::uint8_t> saveState() const override { return m_array; }

    bool restoreState(const std::vector<std::uint8_t>& state) override {
        if (state.size() != m_array.size()) return false;
        m_array = state;
        return true;
    }

private:
    void writeCycle(std::uint32_t address, std::uint8_t data, std::uint64_t nowNs) {
        if (m_mode == Mode::Programming && data != 0xC0)
            m_warning.warn(m_part.part, "program pulse not ended by program verify (C0h)");
        endPulse(nowNs);
        switch (m_mode) {
        case Mode::ProgramSetup:
            m_mode = Mode::Programming;
            m_pulseStartNs = nowNs;
            m_programAddress = address;
            m_programData = data;
            return;
        case Mode::EraseSetup:
            m_mode = data == 0x20 ? Mode::Erasing : Mode::ReadArray;
            m_pulseStartNs = nowNs;
            return;
        default: break;
        }
        switch (data) {
        case 0x90: m_mode = Mode::Identify; break;
        case 0x20: m_mode = Mode::EraseSetup; break;
        case 0x40:
        case 0x10: m_mode = Mode::ProgramSetup; break;
        case 0xA0: m_mode = Mode::EraseVerify; break;
        case 0xC0: m_mode = Mode::ProgramVerify; break;
        default: m_mode = Mode::ReadArray; break; // 0x00, 0xFF and anything unknown
        }
    }

    // A running pulse ends: it takes when it lasted long enough.
    void endPulse(std::uint64_t nowNs) {
        const std::uint64_t lasted = nowNs - m_pulseStartNs;
        if (m_mode == Mode::Programming) {
            m_mode = Mode::PulseOver;
            if (lasted >= kProgramPulseNs) programPulse();
            if (lasted > 100 * kProgramPulseNs) tellPulseStretched(m_part.part, "program", lasted / kNsPerUs);
        } else if (m_mode == Mode::Erasing) {
            m_mode = Mode::PulseOver;
            if (lasted >= kErasePulseNs) erasePulse();
            if (lasted > 100 * kErasePulseNs) tellPulseStretched(m_part.part, "erase", lasted / kNsPerUs);
        }
    }

    void programPulse() {
        m_eraseStarted = false;
        const auto needed = m_faults.pulsesNeeded.find(m_programAddress);
        if (needed != m_faults.pulsesNeeded.end() && ++m_pulses[m_programAddress] < needed->second) return;
        if (m_overErased[m_programAddress]) {
            m_warning.warn(m_part.part, "program pulse on an over-erased byte: it does not program");
            return;
        }
        const auto stuck = m_faults.stuckHigh.find(m_programAddress);
        const std::uint8_t keep = stuck == m_faults.stuckHigh.end() ? 0 : stuck->second;
        m_array[m_programAddress] &= std::uint8_t(m_programData | keep);
        const auto margin = m_faults.marginPulses.find(m_programAddress);
        if (margin == m_faults.marginPulses.end()) return;
        // The pulse that took and `margin` more before the byte holds at the margin.
        if (++m_pulsesTaken[m_programAddress] > margin->second)
            m_belowMargin.erase(m_programAddress);
        else
            m_belowMargin[m_programAddress] = std::uint8_t(~m_array[m_programAddress]);
    }

    std::uint8_t belowMargin(std::uint32_t address) const {
        const auto weak = m_belowMargin.find(address);
        return weak == m_belowMargin.end() ? 0 : weak->second;
    }

    void loseBitsBelowMargin() {
        for (const auto& [address, bits] : m_belowMargin) m_array[address] |= bits;
        m_belowMargin.clear();
    }

    // Each pulse erases the next share of the array when the part needs several.
    // The first pulse of an erase over-erases every byte not programmed to 00h.
    void erasePulse() {
        if (m_faults.neverErases) return;
        if (!m_eraseStarted) {
            bool overErased = false;
            for (std::uint32_t a = 0; a < m_part.size; ++a)
                if (m_array[a] != 0x00) m_overErased[a] = overErased = true;
            if (overErased) m_warning.warn(m_part.part, "erase without every byte at 00h first: bytes over-erased");
            m_eraseStarted = true;
        }
        m_belowMargin.clear();
        m_pulsesTaken.clear();
        const unsigned passes = m_faults.erasePasses ? m_faults.erasePasses : kTypicalErasePulses;
        m_erasePasses = std::min(m_erasePasses + 1, passes);
        const std::uint32_t end = std::uint32_t(std::uint64_t(m_part.size) * m_erasePasses / passes);
        std::fill(m_array.begin(), m_array.begin() + end, 0xFF);
        if (m_erasePasses == passes) m_erasePasses = 0;
    }

    int identifier(std::uint32_t address) const {
        return (address & 1) ? m_part.device : m_part.manufacturer;
    }

    const VppPart& m_part;
    ChipFaults m_faults;
    unsigned m_addressBits;
    std::vector<std::uint8_t> m_array;
    std::vector<bool> m_overErased;

    FlashBus m_bus;
    Mode m_mode = Mode::ReadArray;
    std::uint32_t m_latchedAddress = 0;
    std::uint64_t m_pulseStartNs = 0;
    std::uint32_t m_programAddress = 0;
    std::uint8_t m_programData = 0xFF;
    unsigned m_erasePasses = 0;
    std::map<std::uint32_t, unsigned> m_pulses;
    bool m_eraseStarted = false;                       // pulses since the last program pulse erase on
    std::map<std::uint32_t, unsigned> m_pulsesTaken;   // "margin" bytes: pulses that took since the erase
    std::map<std::uint32_t, std::uint8_t> m_belowMargin; // bits that read programmed but fail program verify
    DatasheetWarning m_warning;
};

const bool registered = [] {
    for (const VppPart& part : kParts)
        registerChipModel({.part = part.part,
                           .description = part.description,
                           .make =
                               [&part](const ChipFaults& faults) {
                                   return std::unique_ptr<ChipModel>(new VppFlashModel(part, faults));
                               },
                           .facts = {.module = part.listed ? "FLASHVPP" : "",
                                     .size = part.size,
                                     // Read ID shows the device code in bits 16-23, the manufacturer in 0-7.
                                     .identifier = std::uint32_t(part.device) << 16 | part.manufacturer,
                                     .identifierConfirmed = part.identifierConfirmed,
                                     .vppMin = kVppMin,
                                     .vppMax = kVppMax}});
    return true;
}();

} // namespace
} // namespace quorvel::sim
