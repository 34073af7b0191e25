// mcuprog: 8051-family microcontrollers (AT89C51 class) in 40-pin packages,
// 2 KB to 32 KB of program memory, parallel programming mode.
#include <algorithm>
#include <cstdint>

#include "mcu_cycles.h"
#include "quorvel/modules/common.h"

namespace {

using namespace quorvel::modules::mcu;

struct ChipRow {
    std::uint32_t size;
    std::uint8_t pins;
};

// The chip is known by its size alone.
constexpr ChipRow kRows[] = {
    {.size = 2048, .pins = 40},  {.size = 4096, .pins = 40},  {.size = 8192, .pins = 40},
    {.size = 16384, .pins = 40}, {.size = 32768, .pins = 40},
};

// Indexes into the option table below.
enum Option { kLockBits, kVccp, kVccv, kTpw, kNnum, kETime, kNLockBits, kOptionCount };

OptionDescriptor g_options[kOptionCount + 1] = {
    {.kind = 'B', .name = "LockBits", .value = 2, .def = 2, .max = 3},
    {.kind = 'D', .name = "Vccp", .value = 50, .def = 50, .max = 65},
    {.kind = 'D', .name = "Vccv", .value = 50, .def = 50, .max = 65},
    {.kind = 'D', .name = "Tpw", .value = 2000, .def = 2000, .max = 0},
    {.kind = 'D', .name = "Nnum", .value = 5, .def = 5, .max = 0},
    {.kind = 'D', .name = "ETime", .value = 10000, .def = 10000, .max = 0},
    {.kind = 'd', .name = "NLockBits", .value = 3, .def = 3, .max = 3},
    {}, // end of the table
};

const char kCredit[] = QV_CREDIT("mcuprog: 8051-family microcontroller module (AT89C51 class), Quorvel team,");

const ChipRow* g_row = nullptr; // the selected chip; none until a selection finds its row

CycleTiming timing() {
    return {qv_option_us(g_options[kTpw].value), g_options[kNnum].value, qv_option_us(g_options[kETime].value)};
}

std::uint8_t readAt(void* ctx, std::uint32_t address) { return readCycle(static_cast<ControlBlock*>(ctx), address); }

int describeModule(ControlBlock* cb) {
    qv_describe(cb,
                QV_SUPPORTS(1) | QV_SUPPORTS(QV_CMD_READ) | QV_SUPPORTS(QV_CMD_COMPARE) | QV_SUPPORTS(QV_CMD_BLANK) |
                    QV_SUPPORTS(QV_CMD_WRITE) | QV_SUPPORTS(QV_CMD_ERASE) | QV_SUPPORTS(QV_CMD_READ_ID) |
                    QV_SUPPORTS(QV_CMD_LOCK),
                kCredit, g_options);
    cb->vppmax = 220;
    // Lock only for the rows that say what it does (lock=).
    cb->supported[QV_CMD_LOCK] = QV_SUPPORTED_BY_ROW;
    return QV_OK;
}

int selectChip(ControlBlock* cb) {
    g_row = static_cast<const ChipRow*>(QV_FIND_ROW(kRows, cb->size));
    if (!g_row) return QV_NO_CHIP;
    cb->pins = g_row->pins;
    // Only the first algorithm group is electrically erasable.
    bool erasable = cb->wralg == 0;
    cb->supported[QV_CMD_ERASE] = erasable ? 1 : 0;
    g_options[kETime].kind = erasable ? 'D' : 'd';
    // The highest lock level is the number of lock bits. The host fills this
    // chip's option values only after selection, so this sees the previous
    // chip's count.
    g_options[kLockBits].max = std::clamp(g_options[kNLockBits].value, 1, 3);
    return QV_OK;
}

// The insertion test, with the chip powered up: in signature mode a chip
// drives P0, while an empty socket reads the board's pull-ups, all ones.
// Leaves the read-code mode the power-up left.
int checkInserted(ControlBlock* cb) {
    if (!cb->testins) return QV_OK;
    qv_latch(cb, QV_LATCH_CONTROL, kControlReadSignature);
    qv_wait(cb, 20);
    bool allOnes = true;
    for (std::uint32_t address = 0x30; address <= 0x32; ++address) allOnes = readCycle(cb, address) == 0xFF && allOnes;
    qv_latch(cb, QV_LATCH_CONTROL, kControlReadCode);
    qv_wait(cb, 20);
    if (!allOnes) return QV_OK;
    powerDown(cb);
    return qv_not_inserted(cb, QV_TEXT_CHIP_NOT_CONNECTED);
}

int readChip(ControlBlock* cb) {
    readSetUp(cb);
    if (int result = checkInserted(cb)) return result;
    qv_read_into_image(cb, QV_STEP_AT_ADDRESS, readAt, cb);
    powerDown(cb);
    qv_progress_close(cb);
    return QV_OK;
}

int compareChip(ControlBlock* cb) {
    readSetUp(cb);
    if (int result = checkInserted(cb)) return result;
    std::uint32_t differing = qv_compare_with_image(cb, QV_STEP_AT_ADDRESS, readAt, cb, nullptr);
    powerDown(cb);
    cb->value = differing;
    qv_progress_close(cb);
    return QV_OK;
}

int blankCheckChip(ControlBlock* cb) {
    readSetUp(cb);
    if (int result = checkInserted(cb)) return result;
    std::uint32_t address = 0;
    if (qv_find_non_blank(cb, QV_STEP_AT_ADDRESS, readAt, cb, &address, nullptr)) {
        cb->adr = address;
        qv_progress_close(cb);
        powerDown(cb);
        return QV_NOT_BLANK;
    }
    powerDown(cb);
    qv_progress_close(cb);
    return QV_OK;
}

void readBackModeAt(void* ctx) { readBackMode(static_cast<ControlBlock*>(ctx)); }

struct WriteContext {
    ControlBlock* cb;
    CycleTiming timing;
    QvErasedCheck erased;
};

int programAt(void* ctx, std::uint32_t address) {
    auto* write = static_cast<WriteContext*>(ctx);
    auto data = std::uint8_t(write->cb->getbyte(address) & 0xFF);
    int result = QV_OK;
    if (qv_skip_erased(&write->erased, address, data, &result)) {
        if (result) powerDown(write->cb);
        return result;
    }
    return programByte(write->cb, write->timing, address, data);
}

int writeChip(ControlBlock* cb) {
    WriteContext context{cb, timing(), {cb, readAt, readBackModeAt, cb, 0, 0}};
    powerUp(cb, PowerMode::Program);
    if (int result = checkInserted(cb)) return result;
    QvWalk walk = qv_walk(cb, QV_STEP_AT_ADDRESS, programAt, &context);
    if (walk.end == QV_WALK_STOPPED) {
        cb->adr = walk.address;
        powerDown(cb);
        return walk.result;
    }
    qv_progress_close(cb);
    powerDown(cb);
    return QV_OK;
}

int eraseChip(ControlBlock* cb) {
    if (cb->testins) { // the erase pulse powers up on its own
        powerUp(cb, PowerMode::Read);
        if (int result = checkInserted(cb)) return result;
    }
    erasePulse(cb, timing());
    const int checked = blankCheckChip(cb);
    return checked == QV_NOT_BLANK ? QV_ERASE_FAILED : checked;
}

// The lock levels of the AT89C51/52 sheets: level N programs LB1 to LBN.
struct LockLevel {
    const char* bits;
    const char* disabled; // what the level stops, as the sheet's table gives it
    const char* verb;
};
constexpr LockLevel kLockLevels[] = {
    {.bits = "LB1", .disabled = "programming", .verb = "is"},
    {.bits = "LB1 and LB2", .disabled = "programming and verify", .verb = "are"},
    {.bits = "LB1, LB2 and LB3", .disabled = "programming, verify and external execution", .verb = "are"},
};
constexpr int kLockBitCodes[] = {kLockBit1, kLockBit2, kLockBit3};

// LockBits is the level, 1 up to the chip's number of lock bits; the level
// and what it disables are told before the pulses and after them. The lock
// bits cannot be read back, so nothing more can be checked.
int lockChip(ControlBlock* cb) {
    const std::int32_t bits = std::min(g_options[kNLockBits].value, std::int32_t(3));
    const std::int32_t level = g_options[kLockBits].value;
    if (bits <= 0) {
        cb->message(QV_MB_OK | QV_MB_ICONSTOP, "Lock: this chip has no lock bits; nothing was locked");
        return QV_NOT_IMPLEMENTED;
    }
    if (level < 1 || level > bits) {
        cb->message(QV_MB_OK | QV_MB_ICONSTOP, "Lock: LockBits=%d is no lock level of this chip (1 to %d); nothing was locked",
                    int(level), int(bits));
        return QV_NOT_IMPLEMENTED;
    }
    const LockLevel& chosen = kLockLevels[level - 1];
    CycleTiming t = timing();
    if (cb->testins) { // an empty socket is told alone, before anything else
        powerUp(cb, PowerMode::Program);
        if (int result = checkInserted(cb)) return result;
        powerDown(cb);
    }
    // Told with the board powered down: no supply stays on while a box waits.
    cb->message(QV_MB_OK | QV_MB_ICONINFORMATION,
                "Lock level %d programs %s: %s will be disabled until a chip erase", int(level), chosen.bits,
                chosen.disabled);
    powerUp(cb, PowerMode::Program);
    cb->bdport(QV_WORD_DATA_IN);
    for (std::int32_t bit = 0; bit < level; ++bit) lockBitPulse(cb, t, kLockBitCodes[bit]);
    powerDown(cb);
    cb->message(QV_MB_OK | QV_MB_ICONINFORMATION, "lock level %d: %s %s disabled", int(level), chosen.disabled,
                chosen.verb);
    return QV_OK;
}

int readSignature(ControlBlock* cb) {
    powerUp(cb, PowerMode::Read);
    qv_latch(cb, QV_LATCH_CONTROL, kControlReadSignature);
    qv_wait(cb, 20);
    std::uint32_t s0 = readCycle(cb, 0x30);
    std::uint32_t s1 = readCycle(cb, 0x31);
    std::uint32_t s2 = readCycle(cb, 0x32);
    cb->value = s1 | (s0 << 8) | (s2 << 16);
    powerDown(cb);
    return QV_OK;
}

} // namespace

extern "C" int dmain(ControlBlock* cb) {
    switch (cb->cmd) {
    case QV_CMD_LOAD: return describeModule(cb);
    case QV_CMD_SELECT: return selectChip(cb);
    default: break;
    }
    int (*command)(ControlBlock*) = nullptr;
    switch (cb->cmd) {
    case QV_CMD_READ: command = readChip; break;
    case QV_CMD_COMPARE: command = compareChip; break;
    case QV_CMD_BLANK: command = blankCheckChip; break;
    case QV_CMD_WRITE: command = writeChip; break;
    case QV_CMD_ERASE: command = eraseChip; break;
    case QV_CMD_READ_ID: cb->value = 0; command = readSignature; break; // no stale ID when no chip is selected
    case QV_CMD_LOCK: command = lockChip; break;
    default: return QV_NOT_IMPLEMENTED;
    }
    if (!g_row) return QV_NO_CHIP;
    return command(cb);
}
