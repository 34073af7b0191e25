// The Winbond models on their own, pins driven directly, time passed in: the
// 32-pin parts erase on a /PGM low pulse (W27C010, W27C020, W27E020) or on
// /CE (W27E040, no /PGM), each with 14 V on Vpp and A9 and /OE high; the
// W27C020 and W27E020 show a partly erased byte only in their erase verify
// (Vpp still at 14 V), as their sheets verify; only the W27C512 answers with
// an identifier.
#include "eprom_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace quorvel::sim;

constexpr std::uint64_t kUs = 1000;

// A 32-pin part: Vpp 1, /CE 22, /OE 24, A9 26, /PGM (or A18) 31, Vcc 32.
class Part32 {
public:
    explicit Part32(const char* name, const ChipFaults& faults = {}) : m_chip(makeChipModel(name, faults)) {
        EXPECT_TRUE(m_chip) << name;
        for (const auto& entry : chipCatalogue())
            if (entry.part == name)
                while ((1u << m_bits) < entry.facts.size) ++m_bits;
    }
    ChipModel& chip() { return *m_chip; }

    Part32& set(int pin, Tenths v) {
        m_pins.volts[std::size_t(pin)] = v;
        return *this;
    }
    Part32& address(std::uint32_t a) {
        for (unsigned b = 0; b < m_bits; ++b) set(kDip32Address[b], (a >> b) & 1 ? kLogicHigh : 0);
        return *this;
    }
    void at(std::uint64_t dtUs) { m_chip->pinsChanged(m_pins, (m_t += dtUs) * kUs); }

    // The program pulse of the 1 and 2 Mbit parts: /PGM low 100 us at Vpp 12 V.
    void program(std::uint32_t a, int byte) {
        address(a).set(32, 50).set(22, 0).set(24, kLogicHigh).set(31, kLogicHigh);
        m_pins.boardData = byte;
        at(10);
        set(1, 120).at(10);
        set(31, 0).at(10);
        set(31, kLogicHigh).at(100);
        set(1, 0).at(10);
    }
    // An erase pulse on `strobe` (31 = /PGM, 22 = /CE) with 14 V on Vpp and A9.
    void erase(int strobe, std::uint64_t lengthUs = 100000, Tenths oe = kLogicHigh) {
        address(0).set(32, 50).set(22, strobe == 22 ? kLogicHigh : 0).set(24, oe);
        if (m_bits < 19) set(31, kLogicHigh);
        m_pins.boardData = 0xFF;
        at(10);
        set(1, 140).set(26, 140).at(100);
        set(strobe, 0).at(10);
        set(strobe, kLogicHigh).at(lengthUs);
        set(26, 0).at(10); // A9 back to an address line; Vpp stays
    }
    // A read with /CE and /OE low, Vpp at `vpp` (140: the erase verify).
    int read(std::uint32_t a, Tenths vpp = 0) {
        m_pins.boardData = -1;
        address(a).set(32, 45).set(22, 0).set(24, 0).set(1, vpp);
        if (m_bits < 19) set(31, kLogicHigh);
        at(10);
        return m_chip->dataOut(m_pins, m_t * kUs);
    }
    void powerOff() {
        m_pins = SocketPins{};
        at(10);
    }

private:
    std::unique_ptr<ChipModel> m_chip;
    SocketPins m_pins;
    std::uint64_t m_t = 0;
    unsigned m_bits = 0; // address lines: pin 31 is /PGM below 512 KB
};

TEST(WinbondModel, The32PinPartsEraseOnTheirStrobeOnly) {
    struct Case {
        const char* part;
        int strobe, other; // other 0: no second strobe (the W27E040 has no /PGM)
    };
    for (const Case c : {Case{"W27C010", 31, 22}, Case{"W27C020", 31, 22}, Case{"W27E020", 31, 22},
                         Case{"W27E040", 22, 0}}) {
        SCOPED_TRACE(c.part);
        Part32 p(c.part);
        if (c.strobe == 31) {
            p.program(0x10, 0x00);
        } else { // no /PGM: the W27E040 programs on /CE
            p.set(32, 50).set(22, kLogicHigh).set(24, kLogicHigh).address(0x10);
            p.at(10);
            p.set(1, 120).at(10);
            p.set(22, 0).at(10);
            p.set(22, kLogicHigh).at(100);
            p.set(1, 0).at(10);
        }
        ASSERT_EQ(p.read(0x10), 0x00);
        if (c.other) {
            p.erase(c.other);
            EXPECT_EQ(p.read(0x10), 0x00) << "a /CE pulse with /PGM high does not erase";
        }
        p.erase(c.strobe, 100000, 0);
        EXPECT_EQ(p.read(0x10), 0x00) << "not with /OE low";
        p.erase(c.strobe, 99000);
        EXPECT_EQ(p.read(0x10), 0x00) << "not with a pulse shorter than 100 ms";
        p.erase(c.strobe);
        EXPECT_EQ(p.read(0x10), 0xFF);
    }
}

TEST(WinbondModel, W27C020PartlyErasedBytesShowOnlyInTheEraseVerifyAndFallBack) {
    for (const char* part : {"W27C020", "W27E020"}) {
        SCOPED_TRACE(part);
        ChipFaults faults;
        faults.erasePasses = 2;
        Part32 p(part, faults);
        p.program(0x100, 0x00);
        p.program(0x3FFFF, 0x12);
        p.erase(31);
        EXPECT_EQ(p.read(0x100), 0xFF);
        EXPECT_EQ(p.read(0x100, 140), 0xFF) << "the lower half is erased with margin";
        EXPECT_EQ(p.read(0x3FFFF), 0xFF) << "a plain read sees the upper half erased";
        EXPECT_EQ(p.read(0x3FFFF, 140), 0x12) << "the erase verify does not";
        p.powerOff();
        EXPECT_EQ(p.read(0x3FFFF), 0x12) << "it falls back";
        p.erase(31);
        EXPECT_EQ(p.read(0x3FFFF, 140), 0xFF);
        p.powerOff();
        EXPECT_EQ(p.read(0x3FFFF), 0xFF);
    }
    // A part whose sheet seen says nothing of it has no such state.
    ChipFaults faults;
    faults.erasePasses = 2;
    Part32 p("W27C010", faults);
    p.program(0x1FFFF, 0x12);
    p.erase(31);
    EXPECT_EQ(p.read(0x1FFFF, 140), 0x12);
    EXPECT_EQ(p.read(0x1FFFF), 0x12);
}

TEST(WinbondModel, OnlyTheW27C512AnswersWithAnIdentifier) {
    for (const auto& entry : chipCatalogue()) {
        if (entry.part.rfind("W27", 0) != 0) continue;
        SCOPED_TRACE(entry.part);
        EXPECT_EQ(entry.facts.identifierConfirmed, entry.part == "W27C512");
        EXPECT_EQ(entry.facts.identifier, entry.part == "W27C512" ? 0x000800DAu : 0u);
        EXPECT_EQ(entry.facts.module, entry.part == "W27C040" ? "" : "ERASEPROM") << "no sheet: a row model only";
        EXPECT_EQ(entry.facts.vppMin, 115);
        EXPECT_EQ(entry.facts.vppMax, 130);
    }
}

} // namespace
