/* flashvpp: 28-series flash of 32 KB to 512 KB with a 12 V programming
 * voltage and single-byte commands. */
#include "quorvel/modules/flash_family.h"

static const FlashRow kRows[] = {
    {.size = 32768, .pins = 28,
     .rdB = 0x80, .rd1 = 0x80, .pwrF = 0x42, .pg1 = 0x80, .we1 = 0x00, .pgB = 0x70, .weB = 0x60},
    {.size = 65536, .pins = 32,
     .rdB = 0x8F, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7C, .weB = 0x68},
    {.size = 131072, .pins = 32,
     .rdB = 0x8E, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7E, .weB = 0x6A},
    {.size = 262144, .pins = 32,
     .rdB = 0x8C, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7C, .weB = 0x68},
    {.size = 524288, .pins = 32,
     .rdB = 0x80, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x74, .weB = 0x60},
};

static OptionDescriptor kOptions[] = {
    {.kind = 'D', .name = "Vccp", .value = 50, .def = 50, .max = 70},
    {.kind = 'D', .name = "Vccv", .value = 50, .def = 50, .max = 70},
    {.kind = 'D', .name = "ErTime", .value = 20000, .def = 20000},
    {.kind = 'D', .name = "WrTime", .value = 20, .def = 20},
    {.kind = 'D', .name = "Nnum", .value = 25, .def = 25},
    {.kind = 'D', .name = "VfTime", .value = 10, .def = 10},
    /* Most erase pulses: Intel's Quick-Erase allows 1000 of 10 ms. */
    {.kind = 'D', .name = "ErNum", .value = 1000, .def = 1000, .max = 1000},
    {.kind = 0}, /* end of the table */
};

enum {
    CMD_PROGRAM = 0x40,
    CMD_ERASE = 0x20,
    CMD_ERASE_VERIFY = 0xA0,
    CMD_PROGRAM_VERIFY = 0xC0,
    CMD_IDENTIFY = 0x90,
    CMD_RESET = 0xFF
};

static FlashModule g_module = {
    .rows = kRows,
    .rowCount = sizeof kRows / sizeof kRows[0],
    .options = kOptions,
    .credit = QV_CREDIT("flashvpp: 28-series flash module (Quorvel)"),
    .supportedMask = QV_SUPPORTS(QV_CMD_READ) | QV_SUPPORTS(QV_CMD_COMPARE) |
                     QV_SUPPORTS(QV_CMD_BLANK) | QV_SUPPORTS(QV_CMD_WRITE) |
                     QV_SUPPORTS(QV_CMD_ERASE) | QV_SUPPORTS(QV_CMD_READ_ID),
    .closeBeforePowerDown = 1,
    .vidOnlyInIdMode = 1,
};

static uint32_t option_us(const char *name, int32_t fallback)
{
    return qv_option_us(qv_option_value(kOptions, name, fallback));
}

/* One command byte; the command address is always 0. Both strobes fall
 * before the byte is put out. */
static void command_cycle(FlashModule *m, uint8_t data)
{
    ControlBlock *cb = m->cb;
    const FlashRow *row = m->row;
    qv_latch(cb, QV_LATCH_ADDR_LOW, 0x00);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, row->pg1);
    qv_latch(cb, QV_LATCH_CONTROL, row->weB);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, row->we1);
    qv_latch(cb, QV_LATCH_DATA, data);
    qv_latch(cb, QV_LATCH_CONTROL, row->pgB);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, row->pg1);
}

/* A read that leaves the high voltages on. The program- and erase-verify
 * commands hold only while Vpp stays at 12 V: the plain read cycle switches
 * it off, and the command register then resets to reading the array. */
static uint8_t verify_read_cycle(FlashModule *m, uint32_t address)
{
    ControlBlock *cb = m->cb;
    const FlashRow *row = m->row;
    qv_latch(cb, QV_LATCH_ADDR_LOW, qv_addr_low(address));
    qv_latch(cb, QV_LATCH_ADDR_HIGH, qv_addr_high(address) | row->rd1);
    qv_latch(cb, QV_LATCH_CONTROL, qv_addr_top_flash(address) | row->rdB | QV_CONTROL_HIGH_VOLTAGE);
    return qv_read_bus(cb);
}

typedef struct WriteLoop {
    FlashModule *m;
    uint32_t retries;
    uint32_t settleUs;
    uint32_t verifyUs;
    int preprogram; /* every byte to 00h instead of the image's byte */
    QvErasedCheck erased;
} WriteLoop;

static WriteLoop write_loop(FlashModule *m, int preprogram)
{
    WriteLoop loop = {m, flash_count(qv_option_value(kOptions, "Nnum", 25)), option_us("WrTime", 20),
                      option_us("VfTime", 10), preprogram, {m->cb, flash_read_at, NULL, m, 0, 0}};
    return loop;
}

/* At most retries + 1 program operations. Each ends with the program-verify
 * command, which ends the pulse and reads the byte back at the chip's
 * internal program margin. */
static int program_byte(void *ctx, uint32_t address)
{
    WriteLoop *loop = (WriteLoop *)ctx;
    FlashModule *m = loop->m;
    ControlBlock *cb = m->cb;
    const FlashRow *row = m->row;
    const uint8_t data = loop->preprogram ? 0x00 : (uint8_t)(cb->getbyte(address) & 0xFF);
    int result;
    if (!loop->preprogram && qv_skip_erased(&loop->erased, address, data, &result)) {
        if (result) qv_power_down(cb);
        return result;
    }
    for (uint32_t attempt = 0;; ++attempt) {
        qv_latch(cb, QV_LATCH_ADDR_HIGH, row->pg1);
        qv_latch(cb, QV_LATCH_CONTROL, qv_addr_top_flash(address) | row->pgB);
        qv_port(cb, QV_WORD_DATA_OUT);
        command_cycle(m, CMD_PROGRAM);
        flash_data_write_cycle(m, address, data);
        qv_wait(cb, loop->settleUs);
        command_cycle(m, CMD_PROGRAM_VERIFY);
        qv_wait(cb, loop->verifyUs);
        qv_port(cb, QV_WORD_DATA_IN);
        const uint8_t readBack = verify_read_cycle(m, address);
        if (readBack == data) return 0;
        if (attempt >= loop->retries) {
            qv_power_down(cb);
            return qv_program_failed(cb, address, readBack);
        }
    }
}

static int write_chip(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    WriteLoop loop = write_loop(m, 0);
    const int started = flash_start_and_test(m, FLASH_MODE_WRITE);
    if (started != QV_OK) return started;
    QvWalk walk = qv_walk(cb, QV_STEP_AT_ADDRESS, program_byte, &loop);
    if (walk.end == QV_WALK_STOPPED) return walk.result;
    qv_progress_close(cb);
    qv_power_down(cb);
    return QV_OK;
}

/* Every byte programmed to 00h first, with the program algorithm: an erase
 * pulse over-erases bytes that start from 1s. Then erase pulses until every
 * byte verifies; each verify resumes at the first address the previous one
 * found not erased. A byte that does not program to 00h ends the erase
 * before any erase pulse, with the write's result and address; a byte still
 * not erased after the last pass fails the erase (0x10D, the host says so);
 * a cancel ends it without a verdict. */
static int erase_chip(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    const uint32_t pulseUs = option_us("ErTime", 20000);
    const uint32_t limit = flash_count(qv_option_value(kOptions, "ErNum", 1000));
    const uint32_t passes = limit ? limit : 1u;
    WriteLoop loop = write_loop(m, 1);
    const int started = flash_start_and_test(m, FLASH_MODE_WRITE);
    if (started != QV_OK) return started;
    command_cycle(m, CMD_RESET);
    command_cycle(m, CMD_RESET);
    QvWalk preprogram = qv_walk(cb, QV_STEP_AT_ADDRESS, program_byte, &loop);
    if (preprogram.end == QV_WALK_STOPPED) return preprogram.result;
    qv_progress_close(cb);
    if (preprogram.end == QV_WALK_CANCELLED) { /* the host tells the cancel */
        qv_power_down(cb);
        return QV_OK;
    }
    qv_progress_open(cb, passes); /* the bar counts the passes */
    uint32_t verified = 0;
    uint8_t last = 0;
    int cancelled = 0;
    for (uint32_t pass = 1; pass <= passes; ++pass) {
        qv_port(cb, QV_WORD_DATA_OUT);
        command_cycle(m, CMD_ERASE);
        command_cycle(m, CMD_ERASE);
        if (qv_progress_step(cb, pass)) {
            cancelled = 1;
            break;
        }
        qv_wait(cb, pulseUs);
        flash_data_write_cycle(m, verified, CMD_ERASE_VERIFY);
        qv_port(cb, QV_WORD_DATA_IN);
        qv_wait(cb, pulseUs);
        for (; verified < cb->size; ++verified) {
            last = verify_read_cycle(m, verified);
            if (last != 0xFF) break;
        }
        if (last == 0xFF) break;
    }
    qv_progress_close(cb);
    qv_power_down(cb);
    return (cancelled || last == 0xFF) ? QV_OK : QV_ERASE_FAILED;
}

static int read_id(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    cb->value = 0;
    flash_start(m, FLASH_MODE_ID);
    if (cb->vid < 120) {
        command_cycle(m, CMD_RESET);
        qv_wait(cb, 10);
        command_cycle(m, CMD_RESET);
        qv_wait(cb, 10);
        command_cycle(m, CMD_IDENTIFY);
        qv_wait(cb, 10);
    }
    cb->value = flash_read_identifier(m);
    command_cycle(m, CMD_RESET);
    command_cycle(m, CMD_RESET);
    qv_power_down(cb);
    return QV_OK;
}

int dmain(ControlBlock *cb)
{
    FlashModule *m = &g_module;
    m->cb = cb;
    switch (cb->cmd) {
    case QV_CMD_LOAD:
        qv_describe(cb, m->supportedMask, m->credit, m->options);
        cb->vppmax = 140;
        return QV_OK;
    case QV_CMD_SELECT: return flash_select(m);
    case QV_CMD_READ: return flash_read(m);
    case QV_CMD_COMPARE: return flash_compare(m);
    case QV_CMD_BLANK: return flash_blank_check(m);
    case QV_CMD_WRITE: return m->row ? write_chip(m) : QV_NO_CHIP;
    case QV_CMD_ERASE: return m->row ? erase_chip(m) : QV_NO_CHIP;
    case QV_CMD_READ_ID: return m->row ? read_id(m) : QV_NO_CHIP;
    default: return QV_NOT_IMPLEMENTED;
    }
}
