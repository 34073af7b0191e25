// The port driver shared by both board variants: the command word, the
// shadow table, the voltage byte and the port test. Variant points are
// only the fields of DriverVariant.
#pragma once

#include <array>
#include <cstdint>

#include "driver_variant.h"
#include "port_connection.h"
#include "quorvel/driver_abi.h"
#include "quorvel/platform/port_access.h"
#include "voltage_tables.h"

namespace quorvel::drivers {

// The latch code of a QV_LATCH_* (or QV_READ_*) word: the shadow table's index.
constexpr unsigned latchCode(int word) { return QV_PORT_LATCH(word); }

template <const DriverVariant& V>
class PortDriver {
public:
    // base: the driver's exported port base, read at every register access.
    PortDriver(const std::uint16_t& base, PortConnection& port) : m_base(base), m_port(port) {}

    int bdport(int command) {
        const std::uint8_t high = std::uint8_t(command >> 8);
        const std::uint8_t data = std::uint8_t(command);
        switch (command & 0x0F00) {
        case QV_LATCH_RESET: return resetSequence();
        case QV_LATCH_BUS:
        case QV_LATCH_POWER: return latchWrite(high, data, true);
        case QV_READ_SPARE_2:
        case QV_READ_SPARE_A:
        case QV_READ_CHIP: return readPosition(high);
        case QV_READ_STATUS: return readRegister(platform::kPortStatus);
        case QV_LATCH_NONE_4:
        case QV_LATCH_NONE_C: return 0;
        default: return latchWrite(high, data, false);
        }
    }

    int voltage(int vcc, int vpp, int vid) {
        bdport(QV_PORT_FORCE | QV_LATCH_VOLTAGE | voltageByte(vcc, vpp, vid));
        return 0;
    }

    int init() {
        const std::uint8_t error = portTest();
        if (error != 0) return 0x100 | error;
        bdport(QV_LATCH_RESET);
        return 0;
    }

private:
    std::uint8_t in(unsigned offset) { return m_port.backend().read(m_base, offset); }
    void out(unsigned offset, std::uint8_t value) { m_port.backend().write(m_base, offset, value); }

    // The bus and power latches always write and clear the shadows of their group.
    int latchWrite(std::uint8_t high, std::uint8_t data, bool clearsGroup) {
        const unsigned code = high & 0x0F;
        if (!clearsGroup && (high & 0x80) == 0 && m_shadow[code] == data) return data;
        m_shadow[code] = data;
        if (code == latchCode(QV_LATCH_BUS))
            m_shadow[latchCode(QV_LATCH_ADDR_HIGH)] = m_shadow[latchCode(QV_LATCH_ADDR_LOW)] =
                m_shadow[latchCode(QV_LATCH_DATA)] = 0;
        if (code == latchCode(QV_LATCH_POWER))
            m_shadow[latchCode(QV_LATCH_VOLTAGE)] = m_shadow[latchCode(QV_LATCH_CONTROL)] =
                m_shadow[latchCode(QV_LATCH_ROUTING)] = 0;
        m_port.backend().writeLatch(m_base, data, std::uint8_t(high & V.latchSelectMask), std::uint8_t(high & 0x0C));
        return high & 0x0C;
    }

    int readPosition(std::uint8_t high) {
        return m_port.backend().readThrough(m_base, std::uint8_t(high | 0x20), V.readsPerCommand,
                                            std::uint8_t(high & 0x0C));
    }

    // The last of V.readsPerCommand reads counts.
    std::uint8_t readRegister(unsigned offset) {
        std::uint8_t value = in(offset);
        for (unsigned i = 1; i < V.readsPerCommand; ++i) value = in(offset);
        return value;
    }

    int resetSequence() {
        bdport(QV_PORT_FORCE | QV_LATCH_BUS | 0x9B);     // board data driver off
        bdport(QV_PORT_FORCE | QV_LATCH_POWER | 0x90);   // standby
        bdport(QV_PORT_FORCE | QV_LATCH_VOLTAGE | 0xCF); // the lowest entry of each table
        return bdport(QV_PORT_FORCE | QV_LATCH_AUX);
    }

    std::uint8_t portTest() {
        if (V.byteModeBeforeTest) {
            const std::uint8_t ecr = in(platform::kPortExtControl);
            out(platform::kPortExtControl, std::uint8_t((ecr & 0x1F) | 0x20));
            const std::uint8_t control = in(platform::kPortControl);
            out(platform::kPortControl, std::uint8_t(control & ~0x20));
        }
        out(platform::kPortData, 0x88);
        const std::uint8_t d = in(platform::kPortData);
        const std::uint8_t s6 = statusWithControl(0x06) & V.s6Mask;
        const std::uint8_t steps[4] = {statusWithControl(0x07), statusWithControl(0x04), statusWithControl(0x02),
                                       statusWithControl(0x0E)};
        out(platform::kPortControl, V.controlAfterTest);

        const bool s6Bit3 = (s6 & 0x08) != 0;
        std::uint8_t error = 0;
        if (d != 0x88) error |= 0x80;
        if ((s6 & 0xB0) != 0x80) error |= 0x40;
        if ((s6 & 0x40) != 0) error |= 0x20;
        for (unsigned i = 0; i < 4; ++i) {
            const bool passes = (s6Bit3 || !V.stepChecksNeedS6) && (steps[i] & 0x08) == 0;
            if (!passes) error |= std::uint8_t(0x10 >> i);
        }
        const bool allStepsClear = ((steps[0] & steps[1] & steps[2] & steps[3]) & 0x08) == 0;
        if (!(s6Bit3 && (allStepsClear || !V.bit0NeedsAllStepsClear))) error |= 0x01;
        return error;
    }

    std::uint8_t statusWithControl(std::uint8_t control) {
        out(platform::kPortControl, control);
        return in(platform::kPortStatus);
    }

    const std::uint16_t& m_base;
    PortConnection& m_port;
    std::array<std::uint8_t, 16> m_shadow{};
};

} // namespace quorvel::drivers
