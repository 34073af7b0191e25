/* The routines every chip module shares; see quorvel/modules/common.h. */
#include "quorvel/modules/common.h"

#include <ctype.h>
#include <string.h>

int qv_port(ControlBlock *cb, int word) { return cb->bdport(word) & 0xFF; }

void qv_latch(ControlBlock *cb, int latch, unsigned bits) { cb->bdport(latch | (int)(bits & 0xFFu)); }

uint8_t qv_read_bus(ControlBlock *cb) { return (uint8_t)(cb->bdport(QV_WORD_READ) & 0xFF); }

void qv_wait(ControlBlock *cb, uint32_t microseconds) { cb->delay(microseconds); }

void qv_power_down(ControlBlock *cb) { cb->bdport(QV_WORD_POWER_DOWN); }

void qv_power_down_aux(ControlBlock *cb)
{
    cb->bdport(QV_WORD_POWER_DOWN);
    cb->bdport(QV_WORD_AUX_CLEAR);
}

void qv_describe(ControlBlock *cb, uint16_t supportedMask, const char *credit, OptionDescriptor *options)
{
    for (int k = 0; k < QV_SUPPORTED_COUNT; ++k)
        if (supportedMask & (1u << k)) cb->supported[k] = 1;
    cb->emptyval = 0xFF;
    cb->reserved = 6;
    cb->credit = credit;
    cb->options = options;
}

const void *qv_find_row_by_size(const void *rows, size_t count, size_t stride, uint32_t size)
{
    const unsigned char *row = (const unsigned char *)rows;
    for (size_t i = 0; i < count; ++i, row += stride) {
        uint32_t rowSize;
        memcpy(&rowSize, row, sizeof rowSize);
        if (rowSize == size) return row;
    }
    return NULL;
}

static int names_equal(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return 0;
    return *a == *b;
}

int32_t qv_option_value(const OptionDescriptor *table, const char *name, int32_t fallback)
{
    if (!table) return fallback;
    for (const OptionDescriptor *entry = table; entry->kind; ++entry)
        if (names_equal(entry->name, name)) return entry->value;
    return fallback;
}

uint32_t qv_option_us(int32_t value) { return value < 0 ? 0u : (uint32_t)value; }

uint32_t qv_times_us(int32_t a, int32_t b)
{
    uint64_t product = (uint64_t)qv_option_us(a) * (uint64_t)qv_option_us(b);
    return product > UINT32_MAX ? UINT32_MAX : (uint32_t)product;
}

uint32_t qv_progress_interval(uint32_t size)
{
    uint32_t step = size / 64;
    return step ? step : 1;
}

int qv_progress_due(uint32_t size, uint32_t address, int cadence)
{
    uint32_t position = cadence == QV_STEP_AFTER_ADDRESS ? address + 1 : address;
    return position % qv_progress_interval(size) == 0;
}

void qv_progress_open(ControlBlock *cb, uint32_t total) { cb->progress(total, QV_PROGRESS_START); }

void qv_progress_close(ControlBlock *cb) { cb->progress(0, QV_PROGRESS_END); }

int qv_progress_step(ControlBlock *cb, uint32_t position) { return cb->progress(position, QV_PROGRESS_STEP) != 0; }

QvWalk qv_walk(ControlBlock *cb, int cadence, QvVisitFn visit, void *ctx)
{
    QvWalk walk = {QV_WALK_COMPLETED, 0, 0};
    const uint32_t size = cb->size;
    for (uint32_t address = 0; address < size; ++address) {
        int result = visit(ctx, address);
        if (result) {
            walk.end = QV_WALK_STOPPED;
            walk.address = address;
            walk.result = result;
            return walk;
        }
        if (qv_progress_due(size, address, cadence) && qv_progress_step(cb, address)) {
            walk.end = QV_WALK_CANCELLED;
            walk.address = address;
            return walk;
        }
    }
    return walk;
}

/* The three standard loops share one visitor context. */
typedef struct ReadLoop {
    ControlBlock *cb;
    QvReadFn read;
    void *ctx;
    uint32_t count;
} ReadLoop;

static int visit_read(void *p, uint32_t address)
{
    ReadLoop *loop = (ReadLoop *)p;
    loop->cb->putbyte(address, loop->read(loop->ctx, address));
    return 0;
}

static int visit_compare(void *p, uint32_t address)
{
    ReadLoop *loop = (ReadLoop *)p;
    uint8_t chip = loop->read(loop->ctx, address);
    if (chip != (uint8_t)(loop->cb->getbyte(address) & 0xFF)) {
        loop->cb->setmark(address, 1);
        ++loop->count;
    }
    return 0;
}

/* The byte found goes into value, so that the host can name it. */
static int visit_blank(void *p, uint32_t address)
{
    ReadLoop *loop = (ReadLoop *)p;
    const uint8_t byte = loop->read(loop->ctx, address);
    if (byte == 0xFF) return 0;
    loop->cb->value = byte;
    return 1;
}

QvWalkEnd qv_read_into_image(ControlBlock *cb, int cadence, QvReadFn read, void *ctx)
{
    ReadLoop loop = {cb, read, ctx, 0};
    return qv_walk(cb, cadence, visit_read, &loop).end;
}

uint32_t qv_compare_with_image(ControlBlock *cb, int cadence, QvReadFn read, void *ctx, QvWalkEnd *end)
{
    ReadLoop loop = {cb, read, ctx, 0};
    QvWalk walk = qv_walk(cb, cadence, visit_compare, &loop);
    if (end) *end = walk.end;
    return loop.count;
}

int qv_find_non_blank(ControlBlock *cb, int cadence, QvReadFn read, void *ctx, uint32_t *address, QvWalkEnd *end)
{
    ReadLoop loop = {cb, read, ctx, 0};
    QvWalk walk = qv_walk(cb, cadence, visit_blank, &loop);
    if (end) *end = walk.end;
    if (walk.end != QV_WALK_STOPPED) return 0;
    if (address) *address = walk.address;
    return 1;
}

int qv_data_lines_driven(ControlBlock *cb, uint8_t rd1, uint8_t readControl)
{
    qv_latch(cb, QV_LATCH_ADDR_LOW, 0xFF);
    qv_latch(cb, QV_LATCH_ADDR_HIGH, rd1);
    qv_latch(cb, QV_LATCH_CONTROL, readControl | 0x8F);
    qv_wait(cb, 10);
    const uint8_t pulledUp = qv_read_bus(cb);
    qv_latch(cb, QV_LATCH_CONTROL, (readControl & 0x7F) | 0x0F);
    qv_wait(cb, 10);
    const uint8_t pulledDown = qv_read_bus(cb);
    qv_latch(cb, QV_LATCH_CONTROL, readControl | 0x8F);
    return pulledUp == pulledDown;
}

int qv_not_inserted(ControlBlock *cb, const char *message)
{
    cb->message(QV_MB_ICONWARNING, "%s", message); /* a notice, not a question */
    return QV_NOT_INSERTED;
}

int qv_program_failed(ControlBlock *cb, uint32_t address, uint8_t readBack)
{
    cb->adr = address;
    cb->value = readBack;
    return QV_PROGRAM_FAILED;
}

int qv_skip_erased(QvErasedCheck *check, uint32_t address, uint8_t data, int *result)
{
    if (data != QV_ERASED_BYTE) {
        check->inReadBack = 0; /* the module drives the bus for this one */
        return 0;
    }
    if (!(check->inReadBack && check->next == address)) {
        if (check->readBackMode) check->readBackMode(check->ctx);
        else qv_port(check->cb, QV_WORD_DATA_IN);
    }
    const uint8_t chip = check->read(check->ctx, address);
    check->inReadBack = chip == QV_ERASED_BYTE;
    check->next = address + 1;
    *result = chip == QV_ERASED_BYTE ? QV_OK : qv_program_failed(check->cb, address, chip);
    return 1;
}
