/*
 * What every chip module shares: port words, the address split, the loop
 * skeleton with its progress cadence and cancel, power-down, describe, row
 * lookup and the result conventions.
 *
 * Plain C; include from C or C++. Nothing here allocates or throws, and
 * nothing here touches the board except through cb->bdport.
 *
 * Stable API: functions are only ever added here, never changed.
 *
 * A typical read command:
 *
 *     static uint8_t read_at(void *ctx, uint32_t address) { ...read cycle...; }
 *
 *     if (!row) return QV_OK;             // no chip: touch nothing
 *     ...start sequence...
 *     qv_read_into_image(cb, QV_STEP_AT_ADDRESS, read_at, ctx);
 *     qv_power_down_aux(cb);
 *     qv_progress_close(cb);
 *     return QV_OK;                        // also after a cancel
 */
#ifndef QUORVEL_MODULES_COMMON_H
#define QUORVEL_MODULES_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include "quorvel/driver_abi.h"
#include "quorvel/module_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Port words ------------------------------------------------------ */

/* The latch codes are QV_LATCH_* of the driver ABI; force with QV_FORCE. */
enum { QV_FORCE = QV_PORT_FORCE };

/* Words every module uses as they are. */
enum {
    QV_WORD_POWER_DOWN = 0x0000,
    QV_WORD_DATA_IN = 0x8582,    /* data lines in: the chip drives them */
    QV_WORD_DATA_OUT = 0x8580,   /* data lines out: latch 0xD drives them */
    QV_WORD_POWER_UP = 0x8780,   /* forced, at the start of every operation */
    QV_WORD_AUX_CLEAR = 0x8600,  /* after the reset in the EPROM modules */
    QV_WORD_READ = QV_READ_CHIP
};

/* Latch 0xB control bit that switches the high voltages on. */
#define QV_CONTROL_HIGH_VOLTAGE 0x40
/* Latch 0xF routing bit: Vid to A9. */
#define QV_ROUTING_VID 0x10

/* ---- Address split --------------------------------------------------- */

/* A: bits 0-7. */
static inline uint8_t qv_addr_low(uint32_t address) { return (uint8_t)(address & 0xFF); }
/* H: bits 8-15. */
static inline uint8_t qv_addr_high(uint32_t address) { return (uint8_t)((address >> 8) & 0xFF); }
/* T for the EPROM modules: A16-A19 in bits 0-3. */
static inline uint8_t qv_addr_top(uint32_t address) { return (uint8_t)((address >> 16) & 0x0F); }
/* T for the flash modules: A16 in bit 0, A17 in bit 1, A18 in bit 3. */
static inline uint8_t qv_addr_top_flash(uint32_t address)
{
    return (uint8_t)(((address >> 16) & 0x03) | (((address >> 18) & 0x01) << 3));
}

/* ---- Port and services ----------------------------------------------- */

/* One port command; the low byte of the result. */
int qv_port(ControlBlock *cb, int word);
/* Latch write: latch | (bits & 0xFF). */
void qv_latch(ControlBlock *cb, int latch, unsigned bits);
/* The read command 0x0E00: the byte the chip drives. */
uint8_t qv_read_bus(ControlBlock *cb);
void qv_wait(ControlBlock *cb, uint32_t microseconds);
/* Power-down of the flash and microcontroller modules: 0x0000. */
void qv_power_down(ControlBlock *cb);
/* Power-down of the EPROM modules: 0x0000, then 0x8600. */
void qv_power_down_aux(ControlBlock *cb);

/* ---- Describe and select --------------------------------------------- */

/* Bit k set: command k is supported. */
#define QV_SUPPORTS(k) ((uint16_t)(1u << (k)))

/* A module's credit text: the text and the build date, then the blank that
 * the about box takes as the last character's style marker (plain), so that
 * the date is shown whole. */
#define QV_CREDIT(text) text " " __DATE__ " "

/* Command 0's common part: supported[k] = 1 for every bit k of the mask
 * (others left as the host cleared them), emptyval 0xFF, reserved 6,
 * credit and options. */
void qv_describe(ControlBlock *cb, uint16_t supportedMask, const char *credit, OptionDescriptor *options);

/* The first row whose leading uint32_t size equals size, or NULL.
 * rows: array of count structs of stride bytes that start with the size. */
const void *qv_find_row_by_size(const void *rows, size_t count, size_t stride, uint32_t size);
#define QV_FIND_ROW(rows, size) \
    qv_find_row_by_size((rows), sizeof(rows) / sizeof((rows)[0]), sizeof((rows)[0]), (size))

/* ---- Options --------------------------------------------------------- */

/* The value of the entry named name (without kind letter, no regard to
 * case), or fallback when the table has no such entry. */
int32_t qv_option_value(const OptionDescriptor *table, const char *name, int32_t fallback);
/* An option used as a wait: negative values wait 0 µs. */
uint32_t qv_option_us(int32_t value);
/* a × b µs, saturated at the largest wait the delay service takes. */
uint32_t qv_times_us(int32_t a, int32_t b);

/* ---- Progress and the loop skeleton ---------------------------------- */

/* Cadence: where in the address walk the size/64 step falls. */
enum {
    QV_STEP_AT_ADDRESS = 0,   /* step at every address that is a multiple of size/64 */
    QV_STEP_AFTER_ADDRESS = 1 /* step when address + 1 is a multiple of size/64 */
};

/* size/64, never 0 (so tiny sizes step at every address). */
uint32_t qv_progress_interval(uint32_t size);
/* Nonzero when the address takes a progress step under that cadence. */
int qv_progress_due(uint32_t size, uint32_t address, int cadence);
/* progress(total, 0): open the window. */
void qv_progress_open(ControlBlock *cb, uint32_t total);
/* progress(0, 1): close it. */
void qv_progress_close(ControlBlock *cb);
/* progress(position, 2); nonzero when the user cancelled. */
int qv_progress_step(ControlBlock *cb, uint32_t position);

typedef enum QvWalkEnd {
    QV_WALK_COMPLETED = 0, /* every address visited */
    QV_WALK_CANCELLED = 1, /* a progress step returned nonzero */
    QV_WALK_STOPPED = 2    /* the visitor stopped the walk */
} QvWalkEnd;

typedef struct QvWalk {
    QvWalkEnd end;
    uint32_t address; /* STOPPED: the address the visitor stopped at */
    int result;       /* STOPPED: what the visitor returned */
} QvWalk;

/* Returns 0 to go on, or a nonzero result that stops the walk at once. */
typedef int (*QvVisitFn)(void *ctx, uint32_t address);

/* Addresses 0 .. size-1 in order: visit, then a progress step when due.
 * The walk stops at a nonzero visit (no step for that address) or at a
 * cancelled step. It neither opens nor closes the window and never powers
 * down: each command does those at its own points. */
QvWalk qv_walk(ControlBlock *cb, int cadence, QvVisitFn visit, void *ctx);

/* One byte from the chip at an address (the module's read cycle). */
typedef uint8_t (*QvReadFn)(void *ctx, uint32_t address);

/* Read: putbyte(address, byte) for every address. */
QvWalkEnd qv_read_into_image(ControlBlock *cb, int cadence, QvReadFn read, void *ctx);
/* Compare: setmark(address, 1) on each byte that differs from the image
 * (marks are never cleared); returns the count. end may be NULL. */
uint32_t qv_compare_with_image(ControlBlock *cb, int cadence, QvReadFn read, void *ctx, QvWalkEnd *end);
/* Blank check against 0xFF: 1 with *address = the first other byte and
 * cb->value = that byte, or 0
 * (blank, or cancelled: then *end says which). end may be NULL. */
int qv_find_non_blank(ControlBlock *cb, int cadence, QvReadFn read, void *ctx, uint32_t *address, QvWalkEnd *end);

/* ---- Erased bytes in a write ----------------------------------------- */

/* A program operation can only clear bits, so an image byte of 0xFF is
 * never programmed: the write only checks that the chip byte is erased. */
#define QV_ERASED_BYTE 0xFF

/* Puts the board in the module's read-back state (the data lines in, and
 * whatever else its read-back starts with). */
typedef void (*QvBusFn)(void *ctx);

/* One write command's check of its 0xFF bytes. Zero it, then set cb, read,
 * ctx and, when the read-back starts with more than 0x8582, readBackMode. */
typedef struct QvErasedCheck {
    ControlBlock *cb;
    QvReadFn read;        /* the module's read cycle */
    QvBusFn readBackMode; /* NULL: the word 0x8582 */
    void *ctx;
    /* kept by qv_skip_erased: */
    int inReadBack;       /* the last byte was checked here, the board is still in read-back */
    uint32_t next;        /* the address after it */
} QvErasedCheck;

/* Every byte of a write goes through here first, in address order.
 * A byte other than 0xFF: returns 0 and the module programs it ("force
 * write" and "write check" apply to it as always).
 * A byte of 0xFF: returns 1 after reading the address once (the read-back
 * state is entered unless the byte before was checked here too). *result
 * is then QV_OK when the chip byte is 0xFF, or QV_PROGRAM_FAILED with adr =
 * address and value = the chip byte; the module ends the write as for any
 * byte that cannot be programmed. */
int qv_skip_erased(QvErasedCheck *check, uint32_t address, uint8_t data, int *result);

/* ---- Insertion test --------------------------------------------------- */

/* The board's pull test: with the chip addressed for reading (latch 0x1 =
 * rd1, latch 0xB = readControl, the data lines in), the idle data lines are
 * pulled up, then down (latch 0xB bit 7); only a chip that drives them reads
 * the same both times. 1 when a chip drives them. Leaves latch 0xB at
 * readControl | 0x8F. */
int qv_data_lines_driven(ControlBlock *cb, uint8_t rd1, uint8_t readControl);

/* The message of the modules whose family names no other. */
#define QV_TEXT_CHIP_NOT_CONNECTED "\003Chip not connected!"

/* No chip in the socket: the module's message (the board already powered
 * down by the caller), then QV_NOT_INSERTED to return. */
int qv_not_inserted(ControlBlock *cb, const char *message);

/* ---- Results --------------------------------------------------------- */

/* A byte that did not program: adr and value set, 0x105 returned. */
int qv_program_failed(ControlBlock *cb, uint32_t address, uint8_t readBack);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QUORVEL_MODULES_COMMON_H */
