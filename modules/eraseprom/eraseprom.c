/* eraseprom: Winbond electrically erasable EPROMs, 32 KB to 512 KB. Programmed
 * like the 27C series; erased with 14 V on Vpp and A9 and a 100 ms pulse,
 * then verified with a plain read or, where the part's sheet says so, with
 * Vpp still on (option VfVpp). */
#include "quorvel/modules/eprom_family.h"

#define ERASE_ATTEMPTS 20
#define ERASE_VOLTS 140            /* 14.0 V as Vpp and as Vid */
#define ERASE_PULSE_US 100000u
#define VPPMAX 150

static const EpromRow kRows[] = {
    {.size = 32768, .pins = 28,
     .rd1 = 0x80, .rdB = 0x80, .pwrF = 0x42, .pg1 = 0x80, .pl1 = 0x80, .pgB = 0x30, .plB = 0x20, .erB = 0x30, .elB = 0x20},
    {.size = 65536, .pins = 28,
     .rd1 = 0x00, .rdB = 0x80, .pwrF = 0x44, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x30, .plB = 0x20, .erB = 0x30, .elB = 0x20},
    {.size = 131072, .pins = 32,
     .rd1 = 0x00, .rdB = 0x8E, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x26, .plB = 0x22, .erB = 0x26, .elB = 0x22},
    {.size = 262144, .pins = 32,
     .rd1 = 0x00, .rdB = 0x8C, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x24, .plB = 0x20, .erB = 0x24, .elB = 0x20},
    {.size = 524288, .pins = 32,
     .rd1 = 0x00, .rdB = 0x88, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x30, .plB = 0x20, .erB = 0x30, .elB = 0x20},
};

static OptionDescriptor kOptions[] = {
    {.kind = 'd', .name = "WrAlg", .def = 0},
    {.kind = 'D', .name = "Vccp", .def = 50, .max = 70},
    {.kind = 'D', .name = "Vccv", .def = 45, .max = 60},
    {.kind = 'D', .name = "Tpw", .def = 100},
    {.kind = 'D', .name = "Nnum", .def = 25},
    {.kind = 'd', .name = "Nmul", .def = 0, .max = 1000},
    {'d', "VfVpp", 0, 0, 140}, /* Vpp during the erase verify; 0: none */
    {.kind = 0}, /* end of the table */
};

static EpromModule g_module = {
    .rows = kRows,
    .rowCount = sizeof kRows / sizeof kRows[0],
    .options = kOptions,
    .credit = QV_CREDIT("eraseprom: Winbond electrically erasable EPROM module (Quorvel)"),
    .supportedMask = QV_SUPPORTS(QV_CMD_SELECT) | QV_SUPPORTS(QV_CMD_READ) |
                     QV_SUPPORTS(QV_CMD_COMPARE) | QV_SUPPORTS(QV_CMD_BLANK) |
                     QV_SUPPORTS(QV_CMD_WRITE) | QV_SUPPORTS(QV_CMD_ERASE) |
                     QV_SUPPORTS(QV_CMD_READ_ID),
    .fixedVppmax = VPPMAX,
};

#define ROUTE_VPP_TO_OE 0x04 /* the 64 KB row: Vpp shares the pin with /OE */

/* The Vpp the erase is verified at, in tenths of a volt; 0 for a plain read.
 * Some parts (W27C020, W27E020) verify with Vpp still at 14 V; that cannot
 * be where Vpp is /OE, which must be low to read. */
static int32_t verify_vpp(const EpromModule *m)
{
    const int32_t vpp = qv_option_value(m->options, "VfVpp", 0);
    if (vpp <= 0 || (m->row->pwrF & ROUTE_VPP_TO_OE)) return 0;
    return vpp > ERASE_VOLTS ? ERASE_VOLTS : vpp;
}

typedef struct EraseVerify {
    EpromModule *m;
    uint8_t highVoltage; /* latch 0xB bit 6 kept on while reading */
} EraseVerify;

static uint8_t verify_at(void *ctx, uint32_t address)
{
    EraseVerify *v = (EraseVerify *)ctx;
    ControlBlock *cb = v->m->cb;
    const EpromRow *r = v->m->row;
    qv_latch(cb, QV_LATCH_ADDR_LOW, qv_addr_low(address));
    qv_latch(cb, QV_LATCH_ADDR_HIGH, qv_addr_high(address) | r->rd1);
    qv_latch(cb, QV_LATCH_CONTROL, qv_addr_top(address) | r->rdB | v->highVoltage);
    return qv_read_bus(cb);
}

static void erase_pulse(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    cb->voltage(cb->vcc, ERASE_VOLTS, ERASE_VOLTS);
    qv_latch(cb, QV_LATCH_ROUTING, r->pwrF | QV_ROUTING_VID);
    qv_wait(cb, 100);
    cb->progress(0, QV_PROGRESS_STEP); /* the bar back to 0; a cancel counts at the verify */
    qv_latch(cb, QV_LATCH_CONTROL, r->erB);
    qv_port(cb, QV_WORD_DATA_OUT);
    qv_latch(cb, QV_LATCH_DATA, 0xFF);
    qv_latch(cb, QV_LATCH_ADDR_LOW, 0x00);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, 0x00);
    qv_latch(cb, QV_LATCH_CONTROL, r->erB | QV_CONTROL_HIGH_VOLTAGE);
    qv_wait(cb, 100);
    qv_latch(cb, QV_LATCH_CONTROL, r->elB | QV_CONTROL_HIGH_VOLTAGE);
    qv_wait(cb, ERASE_PULSE_US);
    qv_latch(cb, QV_LATCH_CONTROL, r->erB | QV_CONTROL_HIGH_VOLTAGE);
    const int32_t vpp = verify_vpp(m);
    if (vpp) {
        /* Vid leaves A9 (an address again); Vpp stays on its pin. */
        qv_latch(cb, QV_LATCH_ROUTING, r->pwrF);
        qv_port(cb, QV_WORD_DATA_IN);
        cb->voltage(eprom_options(m).vccv, vpp, 140);
        qv_latch(cb, QV_LATCH_CONTROL, r->rdB | QV_CONTROL_HIGH_VOLTAGE);
    } else {
        qv_latch(cb, QV_LATCH_ROUTING, r->pwrF & 0xE0);
        qv_port(cb, QV_WORD_DATA_IN);
        cb->voltage(eprom_options(m).vccv, 0, 140);
        qv_latch(cb, QV_LATCH_CONTROL, r->rdB);
    }
    qv_wait(cb, 1000);
}

static int erase(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    const int started = eprom_start(m);
    if (started != QV_OK) return started;
    qv_progress_open(cb, cb->size);
    for (int attempt = 1; attempt <= ERASE_ATTEMPTS; ++attempt) {
        erase_pulse(m);
        EraseVerify verify = {m, verify_vpp(m) ? QV_CONTROL_HIGH_VOLTAGE : 0};
        uint32_t at;
        /* A cancelled verify ends the erase as if the chip were blank. */
        if (!qv_find_non_blank(cb, QV_STEP_AT_ADDRESS, verify_at, &verify, &at, NULL)) {
            qv_power_down_aux(cb);
            qv_progress_close(cb);
            return QV_OK;
        }
    }
    qv_power_down_aux(cb);
    qv_progress_close(cb);
    return QV_NOT_BLANK;
}

int dmain(ControlBlock *cb)
{
    EpromModule *m = &g_module;
    if (cb->cmd == QV_CMD_LOAD) return eprom_describe(m, cb);
    m->cb = cb;
    switch (cb->cmd) {
    case QV_CMD_SELECT: return eprom_select(m);
    case QV_CMD_READ: return eprom_read(m);
    case QV_CMD_COMPARE: return eprom_compare(m);
    case QV_CMD_BLANK: return eprom_blank_check(m);
    case QV_CMD_WRITE: return eprom_write(m);
    case QV_CMD_ERASE: return erase(m);
    case QV_CMD_READ_ID: return eprom_read_id(m);
    default: return QV_NOT_IMPLEMENTED;
    }
}
