// test: the board tester. It programs no chip; it drives the board's outputs
// in four patterns for a meter or an oscilloscope. The selected chip-list
// entry's size picks the test.
#include <cstdint>

#include "quorvel/modules/common.h"

namespace {

// The tests, in the order of their sizes below.
enum Test { kNoTest = -1, kVppSteps, kWalkingOne, kVppPinToggle, kHighVoltageToggle };
// Size of the chip-list entry -> test (the index).
constexpr std::uint32_t kTestSizes[] = {1024, 2048, 4096, 8192};

constexpr std::uint32_t kWalkingOnePasses = 204800;
constexpr std::uint32_t kVppPinToggles = 409600;
constexpr std::uint32_t kHighVoltageToggles = 819200;
constexpr std::uint32_t kHalfPeriodUs = 100;

// Latch 0xF: Vpp to socket pin 1, Vcc to socket pin 32. Latch 0xB: pull the idle data lines up.
constexpr int kRouteVppPin1 = 0x01, kRouteVccPin32 = 0x80;
constexpr int kControlPullUp = 0x80;

const char kCredit[] = QV_CREDIT("test: programmer board hardware tester, Quorvel team,");

int g_test = kNoTest;

void powerUp(ControlBlock* cb) {
    if (g_test == kNoTest) return;
    cb->bdport(QV_WORD_DATA_OUT);
    cb->bdport(QV_WORD_POWER_UP);
    cb->voltage(cb->vcc, cb->vpp, cb->vid);
    qv_wait(cb, 100000);
}

// Every programming voltage of the driver's table in turn, for the user to measure.
void vppSteps(ControlBlock* cb) {
    qv_progress_close(cb);
    cb->bdport(QV_LATCH_ROUTING | kRouteVccPin32 | QV_ROUTING_VID | kRouteVppPin1);
    cb->bdport(QV_LATCH_CONTROL | kControlPullUp | QV_CONTROL_HIGH_VOLTAGE);
    const std::uint16_t* table = cb->VppTable;
    for (unsigned k = 1; table && k <= table[0]; ++k) {
        unsigned volts = table[k];
        cb->voltage(cb->vcc, int(volts), cb->vid);
        if (cb->message(QV_MB_OKCANCEL | QV_MB_ICONINFORMATION, "Set Vpp=%u.%uV", volts / 10, volts % 10) ==
            QV_IDCANCEL)
            return;
    }
}

// One bit walking through the address, data, control and auxiliary latches.
void walkingOne(ControlBlock* cb) {
    for (std::uint32_t pass = 0; pass < kWalkingOnePasses; ++pass) {
        for (unsigned bit = 0x01; bit <= 0x80; bit <<= 1) {
            qv_latch(cb, QV_LATCH_ADDR_LOW, bit);
            qv_latch(cb, QV_LATCH_DATA, bit);
            qv_latch(cb, QV_LATCH_ADDR_HIGH, bit);
            qv_latch(cb, QV_LATCH_CONTROL, kControlPullUp | (bit & 0x3F));
            qv_latch(cb, QV_LATCH_AUX, bit);
        }
        if (qv_progress_step(cb, pass / 100)) return;
    }
}

// A square wave of about 2.5 kHz: `on` and `off` alternate on one latch.
void toggle(ControlBlock* cb, std::uint32_t times, int on, int off) {
    for (std::uint32_t count = 0; count < times; ++count) {
        cb->bdport(on);
        qv_wait(cb, kHalfPeriodUs);
        cb->bdport(off);
        qv_wait(cb, kHalfPeriodUs);
        if (count % 100 == 0 && qv_progress_step(cb, count / 100)) return;
    }
}

// Vpp routing to socket pin 1 switched on and off, high voltages on.
void vppPinToggle(ControlBlock* cb) {
    cb->voltage(cb->vcc, 120, 0);
    cb->bdport(QV_LATCH_CONTROL | QV_CONTROL_HIGH_VOLTAGE);
    toggle(cb, kVppPinToggles, QV_LATCH_ROUTING | kRouteVppPin1, QV_LATCH_ROUTING);
}

// The high-voltage switch turned on and off, Vpp routed to socket pin 1.
void highVoltageToggle(ControlBlock* cb) {
    cb->voltage(cb->vcc, 120, 0);
    cb->bdport(QV_LATCH_ROUTING | kRouteVppPin1);
    toggle(cb, kHighVoltageToggles, QV_LATCH_CONTROL | QV_CONTROL_HIGH_VOLTAGE, QV_LATCH_CONTROL);
}

int selectTest(ControlBlock* cb) {
    g_test = kNoTest;
    for (int k = 0; k < int(sizeof kTestSizes / sizeof kTestSizes[0]); ++k)
        if (kTestSizes[k] == cb->size) {
            g_test = k;
            return QV_OK;
        }
    return QV_NO_CHIP;
}

int runTest(ControlBlock* cb) {
    cb->value = 0;
    powerUp(cb);
    qv_progress_open(cb, 64);
    switch (g_test) {
    case kVppSteps: vppSteps(cb); break;
    case kWalkingOne: walkingOne(cb); break;
    case kVppPinToggle: vppPinToggle(cb); break;
    case kHighVoltageToggle: highVoltageToggle(cb); break;
    default: break;
    }
    qv_progress_close(cb);
    qv_power_down(cb);
    return QV_OK;
}

} // namespace

extern "C" int dmain(ControlBlock* cb) {
    switch (cb->cmd) {
    case QV_CMD_LOAD:
        qv_describe(cb, QV_SUPPORTS(QV_CMD_SELECT) | QV_SUPPORTS(QV_CMD_TEST), kCredit, nullptr);
        return QV_OK;
    case QV_CMD_SELECT: return selectTest(cb);
    case QV_CMD_TEST: return runTest(cb);
    default: return QV_NOT_IMPLEMENTED;
    }
}
