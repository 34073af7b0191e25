/* The 27C-series EPROM routines; see quorvel/modules/eprom_family.h. */
#include "quorvel/modules/eprom_family.h"

/* Settling wait after the supplies come up. */
#define START_SETTLE_US 10000u
/* Identification voltage the module passes whenever it does not read the ID. */
#define VID_IDLE 140
/* Latch 0xB bits of /CE (socket pin 22) and /OE (socket pin 24). */
#define CONTROL_CE 0x10
#define CONTROL_OE 0x20

static const char kNotConnected[] = "\003EEPROM not connected!";

int eprom_describe(EpromModule *m, ControlBlock *cb)
{
    m->cb = cb;
    qv_describe(cb, m->supportedMask, m->credit, m->options);
    cb->vccmax = 60;
    cb->vidmax = 120;
    return QV_OK;
}

int eprom_select(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    m->row = (const EpromRow *)qv_find_row_by_size(m->rows, m->rowCount, sizeof(EpromRow), cb->size);
    if (!m->row) return QV_NO_CHIP;
    cb->pins = m->row->pins;
    cb->vppmax = m->fixedVppmax ? m->fixedVppmax : m->row->vppmax;
    return QV_OK;
}

EpromOptions eprom_options(const EpromModule *m)
{
    EpromOptions o;
    o.vccp = qv_option_value(m->options, "Vccp", 0);
    o.vccv = qv_option_value(m->options, "Vccv", 0);
    o.tpw = qv_option_value(m->options, "Tpw", 0);
    o.nnum = qv_option_value(m->options, "Nnum", 0);
    o.nmul = qv_option_value(m->options, "Nmul", 0);
    o.margin = qv_option_value(m->options, "Margin", 0);
    return o;
}

uint32_t eprom_pulse_limit(int32_t nnum) { return nnum < 1 ? 1u : (uint32_t)nnum; }

uint8_t eprom_read_cycle(EpromModule *m, uint32_t address)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    qv_latch(cb, QV_LATCH_ADDR_LOW, qv_addr_low(address));
    qv_latch(cb, QV_LATCH_ADDR_HIGH, qv_addr_high(address) | r->rd1);
    qv_latch(cb, QV_LATCH_CONTROL, qv_addr_top(address) | r->rdB);
    return qv_read_bus(cb);
}

static uint8_t read_at(void *ctx, uint32_t address) { return eprom_read_cycle((EpromModule *)ctx, address); }

int eprom_insertion_test(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    if (!cb->testins) return QV_OK;
    if (qv_data_lines_driven(cb, m->row->rd1, m->row->rdB)) return QV_OK;
    qv_power_down_aux(cb);
    return qv_not_inserted(cb, kNotConnected);
}

int eprom_start(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    if (!r) return QV_NO_CHIP;
    qv_port(cb, QV_WORD_DATA_IN);
    qv_port(cb, QV_WORD_POWER_UP);
    qv_latch(cb, QV_LATCH_CONTROL, r->rdB);
    if (cb->cmd == QV_CMD_WRITE) {
        cb->voltage(eprom_options(m).vccp, cb->vpp, VID_IDLE);
        qv_latch(cb, QV_LATCH_ROUTING, r->pwrF);
    } else {
        cb->voltage(cb->vcc, cb->vpp, VID_IDLE);
        qv_latch(cb, QV_LATCH_ROUTING, r->pwrF & 0xE0);
    }
    qv_wait(cb, START_SETTLE_US);
    return eprom_insertion_test(m);
}

int eprom_read(EpromModule *m)
{
    const int started = eprom_start(m);
    if (started != QV_OK) return started;
    qv_read_into_image(m->cb, QV_STEP_AT_ADDRESS, read_at, m);
    qv_power_down_aux(m->cb);
    qv_progress_close(m->cb);
    return QV_OK;
}

int eprom_compare(EpromModule *m)
{
    const int started = eprom_start(m);
    if (started != QV_OK) return started;
    uint32_t count = qv_compare_with_image(m->cb, QV_STEP_AT_ADDRESS, read_at, m, NULL);
    qv_power_down_aux(m->cb);
    m->cb->value = count;
    qv_progress_close(m->cb);
    return QV_OK;
}

int eprom_blank_check(EpromModule *m)
{
    const int started = eprom_start(m);
    if (started != QV_OK) return started;
    uint32_t at = 0;
    if (qv_find_non_blank(m->cb, QV_STEP_AT_ADDRESS, read_at, m, &at, NULL)) {
        m->cb->adr = at;
        qv_power_down_aux(m->cb);
        return QV_NOT_BLANK; /* the host closes the window */
    }
    qv_power_down_aux(m->cb);
    qv_progress_close(m->cb);
    return QV_OK;
}

/* Steps 1-8 of a pulse: set the byte up, switch the high voltage on and
 * start the pulse. waitBeforePulse: the 10 µs settling of the normal pulses. */
static void pulse_setup(EpromModule *m, uint32_t address, uint8_t data, int waitBeforePulse)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    const uint8_t t = qv_addr_top(address), h = qv_addr_high(address);
    qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB);
    qv_port(cb, QV_WORD_DATA_OUT);
    qv_latch(cb, QV_LATCH_DATA, data);
    qv_latch(cb, QV_LATCH_ADDR_LOW, qv_addr_low(address));
    qv_latch(cb, QV_LATCH_ADDR_HIGH, h | r->pg1);
    qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB | QV_CONTROL_HIGH_VOLTAGE);
    if (waitBeforePulse) qv_wait(cb, 10);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, h | r->pl1);
    qv_latch(cb, QV_LATCH_CONTROL, t | r->plB | QV_CONTROL_HIGH_VOLTAGE);
}

static int program_failed(EpromModule *m, uint8_t readBack)
{
    m->cb->value = readBack;
    qv_power_down_aux(m->cb);
    return QV_PROGRAM_FAILED;
}

int eprom_program_byte(EpromModule *m, const EpromOptions *o, uint32_t address, uint8_t data)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    const uint8_t t = qv_addr_top(address), h = qv_addr_high(address);
    uint8_t chip = 0;

    if (!cb->forcewr && cb->checkwr) {
        qv_port(cb, QV_WORD_DATA_IN);
        chip = eprom_read_cycle(m, address);
        if (chip == data) return QV_OK;
        if ((uint8_t)(~chip & data)) return program_failed(m, chip); /* a 0 cannot become 1 */
    }

    const uint32_t limit = eprom_pulse_limit(o->nnum);
    for (uint32_t pulse = 0; pulse < limit; ++pulse) {
        pulse_setup(m, address, data, 1);
        qv_wait(cb, qv_option_us(o->tpw));
        qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB | QV_CONTROL_HIGH_VOLTAGE);
        qv_latch(cb, QV_LATCH_ADDR_HIGH, h | r->pg1);
        qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB);
        qv_latch(cb, QV_LATCH_DATA, data ^ 0xFF);
        if (!cb->checkwr) {
            chip = data;
            break;
        }
        qv_port(cb, QV_WORD_DATA_IN);
        chip = eprom_read_cycle(m, address);
        if (chip == data) break;
    }
    if (chip != data) return program_failed(m, chip);
    if (o->nmul == 0) return QV_OK;

    /* The overprogram pulse, once the byte has taken. */
    pulse_setup(m, address, data, 0);
    qv_wait(cb, qv_times_us(o->tpw, o->nmul));
    qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB | QV_CONTROL_HIGH_VOLTAGE);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, h | r->rd1);
    qv_latch(cb, QV_LATCH_CONTROL, t | r->pgB);
    qv_wait(cb, 10);
    qv_port(cb, QV_WORD_DATA_IN);
    qv_latch(cb, QV_LATCH_CONTROL, t | r->rdB);

    if (!cb->checkwr) return QV_OK;
    chip = eprom_read_cycle(m, address);
    return chip == data ? QV_OK : program_failed(m, chip);
}

void eprom_margin(EpromModule *m, const EpromOptions *o, int enter)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    cb->voltage(cb->vcc, 0, 120);
    qv_latch(cb, QV_LATCH_ROUTING, r->pwrF & 0xF0);
    qv_latch(cb, QV_LATCH_CONTROL, CONTROL_CE);
    const uint8_t s = r->rd1 | (enter ? 0x08 : 0x00);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, s);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, s | 0x01);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, s | 0x03);
    /* Latch 0xB while the margin command is strobed in: /OE, then /CE, with the high voltages on. */
    static const struct { uint8_t control; uint16_t waitUs; } kStrobes[] = {
        {.control = CONTROL_CE | QV_CONTROL_HIGH_VOLTAGE, .waitUs = 50},
        {.control = CONTROL_CE | QV_CONTROL_HIGH_VOLTAGE | CONTROL_OE, .waitUs = 10},
        {.control = QV_CONTROL_HIGH_VOLTAGE | CONTROL_OE, .waitUs = 10},
        {.control = CONTROL_CE | QV_CONTROL_HIGH_VOLTAGE | CONTROL_OE, .waitUs = 10},
        {.control = CONTROL_CE | QV_CONTROL_HIGH_VOLTAGE, .waitUs = 10},
        {.control = CONTROL_CE, .waitUs = 0},
    };
    for (size_t i = 0; i < sizeof kStrobes / sizeof kStrobes[0]; ++i) {
        qv_latch(cb, QV_LATCH_CONTROL, kStrobes[i].control);
        if (kStrobes[i].waitUs) qv_wait(cb, kStrobes[i].waitUs);
    }
    cb->voltage(o->vccp, cb->vpp, VID_IDLE);
    qv_latch(cb, QV_LATCH_ROUTING, r->pwrF);
}

typedef struct WriteLoop {
    EpromModule *m;
    EpromOptions options;
    QvErasedCheck erased;
} WriteLoop;

static int visit_write(void *ctx, uint32_t address)
{
    WriteLoop *w = (WriteLoop *)ctx;
    const uint8_t data = (uint8_t)(w->m->cb->getbyte(address) & 0xFF);
    int result;
    if (qv_skip_erased(&w->erased, address, data, &result)) {
        if (result) qv_power_down_aux(w->m->cb);
        return result;
    }
    return eprom_program_byte(w->m, &w->options, address, data);
}

int eprom_write(EpromModule *m)
{
    const int started = eprom_start(m);
    if (started != QV_OK) return started;
    ControlBlock *cb = m->cb;
    WriteLoop w = {m, eprom_options(m), {cb, read_at, NULL, m, 0, 0}};
    if (w.options.margin) eprom_margin(m, &w.options, 1);
    QvWalk walk = qv_walk(cb, QV_STEP_AT_ADDRESS, visit_write, &w);
    if (walk.end == QV_WALK_STOPPED) {
        cb->adr = walk.address;
        qv_power_down_aux(cb); /* after the routine's own power-down: the write ends with one too */
        return walk.result;
    }
    if (w.options.margin) eprom_margin(m, &w.options, 0);
    qv_power_down_aux(cb);
    qv_progress_close(cb);
    return QV_OK;
}

int eprom_read_id(EpromModule *m)
{
    ControlBlock *cb = m->cb;
    const EpromRow *r = m->row;
    cb->value = 0;
    if (cb->vid == 0 || !r) return QV_OK;
    qv_port(cb, QV_WORD_DATA_IN);
    qv_port(cb, QV_WORD_POWER_UP);
    cb->voltage(cb->vcc, 0, cb->vid);
    qv_latch(cb, QV_LATCH_ADDR_LOW, 0x00);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, r->rd1);
    qv_latch(cb, QV_LATCH_CONTROL, r->rdB);
    qv_latch(cb, QV_LATCH_ROUTING, (r->pwrF & 0xE0) | QV_ROUTING_VID);
    qv_latch(cb, QV_LATCH_CONTROL, r->rdB | QV_CONTROL_HIGH_VOLTAGE);
    qv_wait(cb, 2);
    uint8_t manufacturer = qv_read_bus(cb);
    qv_latch(cb, QV_LATCH_ADDR_LOW, 0x01);
    qv_wait(cb, 1);
    uint8_t device = qv_read_bus(cb);
    cb->value = (uint32_t)manufacturer | ((uint32_t)device << 16);
    qv_power_down_aux(cb);
    return QV_OK;
}
