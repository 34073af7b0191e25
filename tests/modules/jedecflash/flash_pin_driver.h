// Drives a flash chip model's socket pins directly, as the board would, for
// the model tests: bus cycles on /CE, /OE and /WE with time on a local clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quorvel/sim/chip_model.h"

namespace quorvel::testing {

class FlashPinDriver {
public:
    // Socket pins of A0..A18 in the 32-pin socket.
    static constexpr int kAddressPins[19] = {12, 11, 10, 9, 8, 7, 6, 5, 27, 26, 23, 25, 4, 28, 29, 3, 2, 30, 1};
    static constexpr int kCe = 22, kOe = 24, kA9 = 26;

    struct Package {
        int vccPin;  // 32 (32-pin) or 30 (28-pin)
        int wePin;   // 31, 3, or 0 for /CE-controlled writes
        int vppPin;  // 0 for none
        unsigned addressBits;
    };
    // The address lines a part of that many bytes uses.
    static unsigned addressBitsFor(std::uint32_t size) {
        unsigned bits = 0;
        while ((1u << bits) < size) ++bits;
        return bits;
    }

    FlashPinDriver(std::unique_ptr<sim::ChipModel> chip, Package package)
        : m_chip(std::move(chip)), m_package(package) {
        m_pins.kind = sim::SocketKind::Dip32;
        set(kCe, true);
        set(kOe, true);
        if (m_package.wePin) set(m_package.wePin, true);
        // The board's rows hold pin 1 high on 32-pin parts below 512 KB (NC or RESET#).
        if (m_package.vccPin == 32 && m_package.addressBits < 19) set(1, true);
        powerOn();
    }

    sim::ChipModel& chip() { return *m_chip; }

    void powerOn() { level(m_package.vccPin, 50); }
    void powerOff() { level(m_package.vccPin, 0); }
    void vpp(sim::Tenths volts) { level(m_package.vppPin, volts); }
    void a9(sim::Tenths volts) {
        m_a9 = volts;
        apply();
    }
    void advanceUs(std::uint64_t us) { m_nowNs += us * 1000; }

    // One write cycle: address when the strobe falls, data when it rises.
    void write(std::uint32_t address, std::uint8_t data) {
        setAddress(address);
        set(kOe, true);
        if (m_package.wePin) set(m_package.wePin, false);
        set(kCe, false);
        m_pins.boardData = data;
        apply();
        set(kCe, true);
        if (m_package.wePin) set(m_package.wePin, true);
        apply();
        m_pins.boardData = -1;
        apply();
    }

    void unlock(std::uint16_t adr1 = 0x5555, std::uint16_t adr2 = 0x2AAA) {
        write(adr1, 0xAA);
        write(adr2, 0x55);
    }
    void jedecCommand(std::uint8_t command, std::uint16_t adr1 = 0x5555, std::uint16_t adr2 = 0x2AAA) {
        unlock(adr1, adr2);
        write(adr1, command);
    }

    // One read: /CE and /OE low, the byte the chip drives (-1: none).
    int read(std::uint32_t address) {
        setAddress(address);
        set(kCe, false);
        set(kOe, false);
        apply();
        const int value = m_chip->dataOut(m_pins, m_nowNs);
        set(kCe, true);
        set(kOe, true);
        apply();
        return value;
    }

private:
    void setAddress(std::uint32_t address) {
        for (unsigned bit = 0; bit < m_package.addressBits; ++bit) set(kAddressPins[bit], (address >> bit) & 1);
    }
    void set(int pin, bool high) { m_logic[pin] = high; }
    void level(int pin, sim::Tenths volts) {
        if (pin) m_supply[pin] = volts;
        apply();
    }
    void apply() {
        for (int pin = 1; pin <= 40; ++pin) m_pins.volts[pin] = m_logic[pin] ? sim::kLogicHigh : 0;
        for (int pin = 1; pin <= 40; ++pin)
            if (m_supply[pin]) m_pins.volts[pin] = m_supply[pin];
        if (m_a9) m_pins.volts[kA9] = m_a9;
        m_chip->pinsChanged(m_pins, m_nowNs);
    }

    std::unique_ptr<sim::ChipModel> m_chip;
    Package m_package;
    sim::SocketPins m_pins;
    bool m_logic[41] = {};
    sim::Tenths m_supply[41] = {};
    sim::Tenths m_a9 = 0;
    std::uint64_t m_nowNs = 1000000;
};

} // namespace quorvel::testing
