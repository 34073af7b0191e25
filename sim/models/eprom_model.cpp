// The EPROM model: read with /CE and /OE low and Vcc present; program pulses
// that only clear bits, only with Vpp in range on the part's Vpp pin and a
// pulse at least as long as its minimum; the identifier with Vid on A9; for
// Winbond parts the electrical erase. Faults: stuck bits, weak bytes, a part
// that never erases (or needs several pulses).
#include "eprom_model.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <vector>

#include "chip_notes.h"

namespace quorvel::sim {
namespace {

constexpr Tenths kVccMin = 40, kVccAbsMax = 70;
constexpr Tenths kVidMin = 115, kVidMax = 130;      // 12 V +- 0.5 V, a little slack upward
constexpr Tenths kEraseMin = 135, kEraseMax = 145;  // 14 V on Vpp and on A9
constexpr Tenths kA9AbsMax = 135;                   // parts without an erase mode
constexpr std::uint64_t kNsPerUs = 1000;
constexpr std::uint64_t kErasePulseMinNs = 100000 * kNsPerUs;

class EpromModel final : public ChipModel {
public:
    EpromModel(const EpromPart& part, const ChipFaults& faults)
        : m_part(part), m_faults(faults), m_cells(part.size, 0xFF),
          m_addressBits(unsigned(std::countr_zero(part.size))), m_ce(socketPin(part.ce)), m_oe(socketPin(part.oe)),
          m_pgm(socketPin(part.pgm)), m_vpp(socketPin(part.vpp)), m_vcc(socketPin(part.vcc)),
          m_a9(socketPin(part.addressPins[9])), m_firstPin(socketPin(1)) {
        for (unsigned bit = 0; bit < m_addressBits; ++bit) m_addressPins[bit] = std::uint8_t(socketPin(part.addressPins[bit]));
        m_idleWatched = kDip32SupplyPins | pinMask(int(m_ce)) | pinMask(int(m_oe)) | pinMask(int(m_vpp)) |
                        pinMask(int(m_vcc)) | pinMask(int(m_a9)) | (part.pgm ? pinMask(int(m_pgm)) : 0);
    }

    std::string_view partNumber() const override { return m_part.part; }
    SocketKind socket() const override { return SocketKind::Dip32; }

    void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) override {
        EventTime time(nowNs);
        pinsChangedAt(pins, time);
    }
    int dataOut(const SocketPins& pins, std::uint64_t) override { return readData(pins); }

    // The time matters only where a program or erase pulse begins or ends.
    void pinsChangedAt(const SocketPins& pins, EventTime& time) override {
        if (!powered(pins)) {
            m_poweredBefore = false;
            if (m_pulseActive) endPulse(time.ns());
            if (m_eraseActive) endErase(time.ns());
            for (const auto& [address, old] : m_partlyErased) m_cells[address] &= old; // the charge left falls back
            m_partlyErased.clear();
            m_warned = false; // the operation is over; the next one may warn again
            return;
        }
        if (!m_poweredBefore) ++m_powerUps;
        m_poweredBefore = true;
        checkLimits(pins);

        const bool programming = programCondition(pins);
        if (programming || m_pulseActive) {
            const std::uint32_t address = addressOn(pins);
            const int data = pins.boardDataOrPull();
            if (m_pulseActive && (!programming || address != m_pulseAddress || data != m_pulseData))
                endPulse(time.ns());
            if (programming && !m_pulseActive) {
                m_pulseActive = true;
                m_pulseStartNs = time.ns();
                m_pulseAddress = address;
                m_pulseData = data;
            }
        }

        const bool erasing = eraseCondition(pins);
        if (m_eraseActive && !erasing) endErase(time.ns());
        if (erasing && !m_eraseActive) {
            m_eraseActive = true;
            m_eraseStartNs = time.ns();
        }
    }

    int dataOutAt(const SocketPins& pins, EventTime&) override { return readData(pins); }

    // Between pulses only the pins that can start one, cut the power or
    // carry a high voltage matter; reads look at the address pins themselves.
    PinMask watchedPins() const override { return (m_pulseActive || m_eraseActive) ? kEveryPin : m_idleWatched; }

    std::vector<std::uint8_t> saveState() const override { return m_cells; }
    // The 27-series parts have the window; Winbond's erase electrically.
    bool uvErase() override {
        if (m_part.erasable) return false;
        if (m_faults.neverErases) return true;
        std::fill(m_cells.begin(), m_cells.end(), std::uint8_t(0xFF));
        m_pulsesGiven.clear(); // a fresh array: weak bytes are weak again
        return true;
    }
    bool restoreState(const std::vector<std::uint8_t>& state) override {
        if (state.size() != m_cells.size()) return false;
        m_cells = state;
        return true;
    }

private:
    int socketPin(int packagePin) const { return dip32SocketPin(m_part.packagePins, packagePin); }
    Tenths volts(const SocketPins& pins, int packagePin) const { return pins.at(socketPin(packagePin)); }
    static bool high(const SocketPins& pins, unsigned socketPin) { return pins.volts[socketPin] >= kLogicThreshold; }
    static bool low(const SocketPins& pins, unsigned socketPin) { return !high(pins, socketPin); }
    static bool inRange(Tenths v, Tenths lo, Tenths hi) { return v >= lo && v <= hi; }
    int a9Pin() const { return m_part.addressPins[9]; }

    bool powered(const SocketPins& pins) const { return pins.volts[m_vcc] >= kVccMin; }

    int readData(const SocketPins& pins) const {
        if (!powered(pins) || high(pins, m_ce) || high(pins, m_oe)) return -1;
        const std::uint32_t address = addressOn(pins);
        if (m_part.hasId && inRange(pins.volts[m_a9], kVidMin, kVidMax))
            return (address & 1) ? m_part.device : m_part.manufacturer;
        if (m_part.verifyAtEraseVpp && inRange(pins.volts[m_vpp], kEraseMin, kEraseMax)) {
            const auto partly = m_partlyErased.find(address);
            if (partly != m_partlyErased.end()) return partly->second; // below the erase margin
        }
        // A weak cell near its threshold: one power-up reads it one way, the next the other.
        if (m_powerUps % 2 == 0)
            if (const auto shaky = m_faults.unstable.find(address); shaky != m_faults.unstable.end())
                return m_cells[address] ^ shaky->second;
        return m_cells[address];
    }

    std::uint32_t addressOn(const SocketPins& pins) const {
        std::uint32_t address = 0;
        for (unsigned bit = 0; bit < m_addressBits; ++bit)
            address |= std::uint32_t(pins.volts[m_addressPins[bit]] >= kLogicThreshold) << bit;
        return address;
    }

    bool programCondition(const SocketPins& pins) const {
        if (!inRange(pins.volts[m_vpp], m_part.vppMin, m_part.vppMax)) return false;
        switch (m_part.strobe) {
        case EpromStrobe::CeLow: return low(pins, m_ce) && high(pins, m_oe);
        case EpromStrobe::PgmLow: return low(pins, m_ce) && high(pins, m_oe) && low(pins, m_pgm);
        case EpromStrobe::CeHigh: return high(pins, m_ce) && high(pins, m_oe);
        }
        return false;
    }

    bool eraseCondition(const SocketPins& pins) const {
        if (!m_part.erasable) return false;
        return inRange(pins.volts[m_vpp], kEraseMin, kEraseMax) && inRange(pins.volts[m_a9], kEraseMin, kEraseMax) &&
               low(pins, m_ce) && high(pins, m_oe) && (m_part.pgm == 0 || low(pins, m_pgm));
    }

    void endPulse(std::uint64_t nowNs) {
        if (!m_pulseActive) return;
        m_pulseActive = false;
        const std::uint64_t lengthNs = nowNs - m_pulseStartNs;
        if (lengthNs > std::uint64_t(m_part.pulseWarnUs) * kNsPerUs)
            tellPulseStretched(m_part.part, "program", lengthNs / kNsPerUs);
        if (lengthNs < std::uint64_t(m_part.pulseMinUs) * kNsPerUs) return; // too short to program
        const std::uint32_t a = m_pulseAddress;
        unsigned& given = m_pulsesGiven[a];
        ++given;
        auto weak = m_faults.pulsesNeeded.find(a);
        if (weak != m_faults.pulsesNeeded.end() && given < weak->second) return;
        std::uint8_t keep = 0;
        if (auto stuck = m_faults.stuckHigh.find(a); stuck != m_faults.stuckHigh.end()) keep = stuck->second;
        m_cells[a] &= std::uint8_t(m_pulseData | keep); // a pulse only ever clears bits
    }

    void endErase(std::uint64_t nowNs) {
        if (!m_eraseActive) return;
        m_eraseActive = false;
        if (nowNs - m_eraseStartNs < kErasePulseMinNs || m_faults.neverErases) return;
        const unsigned passes = m_faults.erasePasses ? m_faults.erasePasses : 1;
        ++m_erasePulses;
        // A part that needs several pulses comes clean from address 0 upward.
        const std::uint64_t clean = std::min<std::uint64_t>(m_cells.size(), m_cells.size() * m_erasePulses / passes);
        for (std::uint64_t a = 0; a < clean; ++a) {
            m_cells[a] = 0xFF;
            m_partlyErased.erase(std::uint32_t(a));
        }
        if (m_part.verifyAtEraseVpp) {
            // The next share already reads erased, without the margin.
            const std::uint64_t partlyEnd =
                std::min<std::uint64_t>(m_cells.size(), m_cells.size() * (m_erasePulses + 1) / passes);
            for (std::uint64_t a = clean; a < partlyEnd; ++a) {
                if (m_cells[a] == 0xFF) continue;
                m_partlyErased.emplace(std::uint32_t(a), m_cells[a]);
                m_cells[a] = 0xFF;
            }
        }
        if (clean == m_cells.size()) {
            m_erasePulses = 0;
            m_pulsesGiven.clear(); // a fresh array: weak bytes are weak again
        }
    }

    void checkLimits(const SocketPins& pins) {
        if (m_warned) return; // said already
        // Nothing beyond 7 V anywhere on the package: no limit can be broken.
        Tenths highest = 0;
        for (unsigned p = m_firstPin; p < m_firstPin + unsigned(m_part.packagePins); ++p)
            highest = std::max(highest, pins.volts[p]);
        if (highest <= kVccAbsMax) return;
        if (volts(pins, m_part.vcc) > kVccAbsMax) warnOnce("Vcc above 7 V");
        if (volts(pins, m_part.vpp) > m_part.vppMax + 10 && !(m_part.erasable && volts(pins, m_part.vpp) <= kEraseMax))
            warnOnce("Vpp of %u.%u V on its Vpp pin, beyond the datasheet's", volts(pins, m_part.vpp) / 10,
                     volts(pins, m_part.vpp) % 10);
        if (!m_part.erasable && volts(pins, a9Pin()) > kA9AbsMax) warnOnce("more than 13.5 V on A9");
        for (int p = 1; p <= m_part.packagePins; ++p)
            if (p != m_part.vpp && p != a9Pin() && volts(pins, p) > kVccAbsMax)
                warnOnce("%u.%u V on pin %d, which must not get more than 7 V", volts(pins, p) / 10, volts(pins, p) % 10,
                         p);
    }

    template <typename... Args>
    void warnOnce(const char* format, Args... args) {
        if (m_warned) return;
        m_warned = true;
        if constexpr (sizeof...(Args) == 0) {
            tellDatasheetBreach(m_part.part, format);
        } else {
            char text[160];
            std::snprintf(text, sizeof text, format, args...);
            tellDatasheetBreach(m_part.part, text);
        }
    }

    const EpromPart& m_part;
    ChipFaults m_faults;
    std::vector<std::uint8_t> m_cells;
    unsigned m_addressBits;
    std::map<std::uint32_t, unsigned> m_pulsesGiven;
    std::map<std::uint32_t, std::uint8_t> m_partlyErased; // address -> what the erase verify still reads
    // Socket pins of the part's pins, worked out once.
    std::array<std::uint8_t, 20> m_addressPins{};
    unsigned m_ce, m_oe, m_pgm, m_vpp, m_vcc, m_a9, m_firstPin;
    PinMask m_idleWatched = kEveryPin;

    bool m_pulseActive = false;
    std::uint64_t m_pulseStartNs = 0;
    std::uint32_t m_pulseAddress = 0;
    int m_pulseData = 0xFF;

    bool m_eraseActive = false;
    std::uint64_t m_eraseStartNs = 0;
    unsigned m_erasePulses = 0;
    bool m_warned = false;
    bool m_poweredBefore = false;
    unsigned m_powerUps = 0;  // times Vcc came up: the unstable bits follow its parity
};

} // namespace

std::unique_ptr<ChipModel> makeEpromModel(const EpromPart& part, const ChipFaults& faults) {
    return std::make_unique<EpromModel>(part, faults);
}

} // namespace quorvel::sim
