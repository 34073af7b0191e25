/* jedecflash: 29F- and 49F-series flash of 32 KB to 512 KB with the JEDEC
 * command sequences and data polling on bit 7. */
#include "quorvel/modules/flash_family.h"

static const FlashRow kRows[] = {
    {.size = 32768, .pins = 28,
     .rdB = 0x80, .rd1 = 0x80, .pwrF = 0x42, .pg1 = 0x80, .we1 = 0x00, .pgB = 0x70, .weB = 0x60},
    {.size = 65536, .pins = 32,
     .rdB = 0x8F, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7F, .weB = 0x68},
    {.size = 131072, .pins = 32,
     .rdB = 0x8E, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7E, .weB = 0x68},
    {.size = 262144, .pins = 32,
     .rdB = 0x8C, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x7C, .weB = 0x68},
    {.size = 524288, .pins = 32,
     .rdB = 0x84, .rd1 = 0x00, .pwrF = 0x81, .pg1 = 0x00, .we1 = 0x00, .pgB = 0x74, .weB = 0x60},
};

static OptionDescriptor kOptions[] = {
    {.kind = 'D', .name = "Vccp", .value = 50, .def = 50},
    {.kind = 'D', .name = "Vccv", .value = 50, .def = 50},
    {.kind = 'D', .name = "MaxWT", .value = 50, .def = 50},
    {.kind = 'D', .name = "ErTime", .value = 10000000, .def = 10000000},
    {.kind = 'H', .name = "Adr1", .value = 21845, .def = 21845},
    {.kind = 'H', .name = "Adr2", .value = 10922, .def = 10922},
    {.kind = 0}, /* end of the table */
};

/* The erase wait makes a progress step every so many polls: about every
 * 2 ms of 1 us polls, every few tens of ms on a real port, so the window
 * answers a cancel at once while the steps cost nothing next to the polls. */
#define ERASE_POLLS_PER_STEP 2048u

static FlashModule g_module = {
    .rows = kRows,
    .rowCount = sizeof kRows / sizeof kRows[0],
    .options = kOptions,
    .credit = QV_CREDIT("jedecflash: 29F/49F flash module (Quorvel)"),
    .supportedMask = QV_SUPPORTS(QV_CMD_READ) | QV_SUPPORTS(QV_CMD_COMPARE) |
                     QV_SUPPORTS(QV_CMD_BLANK) | QV_SUPPORTS(QV_CMD_WRITE) |
                     QV_SUPPORTS(QV_CMD_ERASE) | QV_SUPPORTS(QV_CMD_READ_ID) |
                     QV_SUPPORTS(QV_CMD_LOCK),
    .restoreAfterRead = 1,
};

static uint16_t command_address(const char *name, int32_t fallback)
{
    return (uint16_t)qv_option_value(kOptions, name, fallback);
}

/* One command byte at a 16-bit command address; A16 and up stay 0. */
static void command_cycle(FlashModule *m, uint16_t address, uint8_t data)
{
    ControlBlock *cb = m->cb;
    const FlashRow *row = m->row;
    const unsigned high = (unsigned)(address >> 8);
    qv_latch(cb, QV_LATCH_ADDR_LOW, address & 0xFF);
    qv_latch(cb, QV_LATCH_CONTROL, row->pgB);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, high | row->pg1);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, high | row->we1);
    qv_latch(cb, QV_LATCH_CONTROL, row->weB);
    qv_latch(cb, QV_LATCH_DATA, data);
    qv_latch(cb, QV_LATCH_CONTROL, row->pgB);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, high | row->pg1);
}

/* The unlock cycles and one command byte at the first command address. */
static void command(FlashModule *m, uint8_t data)
{
    const uint16_t adr1 = command_address("Adr1", 0x5555);
    command_cycle(m, adr1, 0xAA);
    command_cycle(m, command_address("Adr2", 0x2AAA), 0x55);
    command_cycle(m, adr1, data);
}

typedef struct WriteLoop {
    FlashModule *m;
    uint32_t maxPolls;
    QvErasedCheck erased;
} WriteLoop;

static int program_byte(void *ctx, uint32_t address)
{
    WriteLoop *loop = (WriteLoop *)ctx;
    FlashModule *m = loop->m;
    ControlBlock *cb = m->cb;
    const uint8_t data = (uint8_t)(cb->getbyte(address) & 0xFF);
    int result;
    if (qv_skip_erased(&loop->erased, address, data, &result)) {
        if (result) qv_power_down(cb);
        return result;
    }
    qv_port(cb, QV_WORD_DATA_OUT);
    command(m, 0xA0);
    flash_data_write_cycle(m, address, data);
    /* Poll with the data lines in: driven by the board they would show the
     * byte just written, and the poll would end while the chip is busy. */
    qv_port(cb, QV_WORD_DATA_IN);
    for (uint32_t poll = 0; poll < loop->maxPolls; ++poll) {
        qv_wait(cb, 1);
        if (((flash_read_cycle(m, address) ^ data) & 0x80) == 0) break;
    }
    qv_port(cb, QV_WORD_DATA_IN);
    const uint8_t readBack = flash_read_cycle(m, address);
    if (readBack != data) {
        qv_power_down(cb);
        return qv_program_failed(cb, address, readBack);
    }
    return 0;
}

static int write_chip(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    WriteLoop loop = {m, flash_count(qv_option_value(kOptions, "MaxWT", 50)), {cb, flash_read_at, NULL, m, 0, 0}};
    const int started = flash_start_and_test(m, FLASH_MODE_WRITE);
    if (started != QV_OK) return started;
    QvWalk walk = qv_walk(cb, QV_STEP_AFTER_ADDRESS, program_byte, &loop);
    if (walk.end == QV_WALK_STOPPED) return walk.result;
    qv_power_down(cb);
    qv_progress_close(cb);
    return QV_OK;
}

static void erase_command(FlashModule *m, uint8_t last)
{
    command(m, 0x80);
    command(m, last);
}

/* A step of the erase wait. The bar moves by one per 32 polls, the window's
 * total, but stops one short of it: a step at the total would close it. */
static int erase_step(ControlBlock *cb, uint32_t poll, uint32_t total)
{
    if (total == 0) return 0;
    uint32_t position = poll / 32;
    if (position >= total) position = total - 1;
    return qv_progress_step(cb, position);
}

/* Done only when bit 7 of the last byte shows the end of the erase within
 * DErTime polls and the chip then reads blank: DQ7 says that the erase
 * ended, not that it cleared every byte. A cancel ends the wait without a
 * verdict. */
static int erase_chip(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    const uint32_t maxPolls = flash_count(qv_option_value(kOptions, "ErTime", 10000000));
    const uint32_t total = maxPolls / 32;
    qv_progress_open(cb, total);
    const int started = flash_start_and_test(m, FLASH_MODE_WRITE);
    if (started != QV_OK) return started;
    erase_command(m, 0x10);
    qv_port(cb, QV_WORD_DATA_IN);
    int completed = 0, cancelled = 0;
    for (uint32_t poll = 1; poll <= maxPolls; ++poll) {
        qv_wait(cb, 1);
        if (flash_read_cycle(m, cb->size - 1) & 0x80) {
            completed = 1;
            break;
        }
        if (poll % ERASE_POLLS_PER_STEP == 0 && erase_step(cb, poll, total)) {
            cancelled = 1;
            break;
        }
    }
    qv_power_down(cb);
    qv_progress_close(cb);
    if (cancelled) return QV_OK;
    if (!completed) {
        cb->adr = cb->size - 1; /* the byte whose DQ7 never showed the end */
        return QV_ERASE_FAILED;
    }
    const int checked = flash_blank_check(m); /* adr: the first byte not erased */
    return checked == QV_NOT_BLANK ? QV_ERASE_FAILED : checked;
}

static int lock_chip(FlashModule *m)
{
    const int started = flash_start_and_test(m, FLASH_MODE_WRITE);
    if (started != QV_OK) return started;
    erase_command(m, 0x40);
    qv_wait(m->cb, 1000000);
    qv_power_down(m->cb);
    return QV_OK;
}

static int read_id(FlashModule *m)
{
    ControlBlock *cb = m->cb;
    cb->value = 0;
    flash_start(m, FLASH_MODE_ID);
    if (cb->vid < 120) {
        command(m, 0x90);
        qv_wait(cb, 10);
    }
    cb->value = flash_read_identifier(m);
    qv_power_down(cb);
    return QV_OK;
}

int dmain(ControlBlock *cb)
{
    FlashModule *m = &g_module;
    m->cb = cb;
    const uint16_t cmd = cb->cmd;
    if (cmd == QV_CMD_LOAD) {
        qv_describe(cb, m->supportedMask, m->credit, m->options);
        /* Few parts have a software lock: Lock only for the rows with lock=. */
        cb->supported[QV_CMD_LOCK] = QV_SUPPORTED_BY_ROW;
        return QV_OK;
    }
    if (cmd == QV_CMD_SELECT) return flash_select(m);
    if (cmd == QV_CMD_TEST || cmd == QV_CMD_UNLOCK) return QV_OK;
    if (cmd >= QV_CMD_READ && cmd <= QV_CMD_LOCK && !m->row) return QV_NO_CHIP;
    switch (cmd) {
    case QV_CMD_READ: return flash_read(m);
    case QV_CMD_COMPARE: return flash_compare(m);
    case QV_CMD_BLANK: return flash_blank_check(m);
    case QV_CMD_WRITE: return write_chip(m);
    case QV_CMD_ERASE: return erase_chip(m);
    case QV_CMD_READ_ID: return read_id(m);
    case QV_CMD_LOCK: return lock_chip(m);
    default: return QV_NOT_IMPLEMENTED;
    }
}
