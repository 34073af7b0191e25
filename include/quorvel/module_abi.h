/*
 * The contract between the program and its chip modules.
 *
 * A chip module is a shared library that exports one function, dmain, with C
 * linkage. The program owns the one ControlBlock and passes its address on
 * every call. Plain C so that modules may be written in C or C++.
 */
#ifndef QUORVEL_MODULE_ABI_H
#define QUORVEL_MODULE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Command codes carried in ControlBlock.cmd. */
enum {
    QV_CMD_LOAD = 0,       /* module load: describe yourself */
    QV_CMD_SELECT = 1,     /* chip selection */
    QV_CMD_READ = 2,
    QV_CMD_COMPARE = 3,
    QV_CMD_BLANK = 4,
    QV_CMD_WRITE = 5,
    QV_CMD_RESERVED6 = 6,  /* no module implements it */
    QV_CMD_ERASE = 7,
    QV_CMD_READ_ID = 8,
    QV_CMD_TEST = 9,
    QV_CMD_LOCK = 10,
    QV_CMD_UNLOCK = 11
};

/* Results of dmain. */
enum {
    QV_OK = 0,
    QV_NOT_BLANK = 1,
    QV_NO_CHIP = 0x102,
    QV_NOT_IMPLEMENTED = 0x103,
    QV_NOT_INSERTED = 0x104, /* no chip in the socket; the module has told the user */
    QV_PROGRAM_FAILED = 0x105,
    QV_ERASE_FAILED = 0x10D
};

/* Kinds of the progress service. */
enum {
    QV_PROGRESS_START = 0,
    QV_PROGRESS_END = 1,
    QV_PROGRESS_STEP = 2
};

/* Message box flags and answers; fixed numbers, since modules are built apart from the program. */
enum {
    QV_MB_OK = 0x00,
    QV_MB_OKCANCEL = 0x01,
    QV_MB_ABORTRETRYIGNORE = 0x02,
    QV_MB_YESNOCANCEL = 0x03,
    QV_MB_YESNO = 0x04,
    QV_MB_RETRYCANCEL = 0x05,
    QV_MB_CANCELTRYCONTINUE = 0x06,
    QV_MB_ICONSTOP = 0x10,
    QV_MB_ICONQUESTION = 0x20,
    QV_MB_ICONWARNING = 0x30,
    QV_MB_ICONINFORMATION = 0x40
};
enum {
    QV_IDOK = 1,
    QV_IDCANCEL = 2,
    QV_IDABORT = 3,
    QV_IDRETRY = 4,
    QV_IDIGNORE = 5,
    QV_IDYES = 6,
    QV_IDNO = 7,
    QV_IDTRYAGAIN = 10,
    QV_IDCONTINUE = 11
};

#define QV_SUPPORTED_COUNT 16
/* A supported[] value: the command is offered only for the chips whose chip
 * list row names it (for Lock: a lock= key), since not every part of the
 * family has it. Any other nonzero value offers it for every chip. */
#define QV_SUPPORTED_BY_ROW 2

/*
 * One entry of a module's table of advanced options: exactly 28 bytes.
 * The table ends at an entry whose kind byte is 0. Upper-case kind: the user
 * may edit the value; lower case: shown read-only.
 */
typedef struct OptionDescriptor {
    char kind;       /* byte 0 */
    char name[15];   /* bytes 1-15, NUL-terminated, at most 14 characters */
    int32_t value;   /* bytes 16-19: current value, written by the host */
    int32_t def;     /* bytes 20-23: default, read by the host */
    int32_t max;     /* bytes 24-27: upper limit, 0 when none; nobody reads it */
} OptionDescriptor;

/* Services. Addresses are image offsets from 0. */
typedef int (*QvBdportFn)(int command);
typedef void (*QvDelayFn)(uint32_t microseconds);
typedef int (*QvGetByteFn)(uint32_t address);
typedef int (*QvPutByteFn)(uint32_t address, int value);
typedef uint8_t *(*QvBufPtrFn)(uint32_t address, uint32_t length);
typedef int (*QvSpareFn)(int unused);
typedef void (*QvSetMarkFn)(uint32_t address, int flag);
typedef int (*QvProgressFn)(uint32_t position, int kind);
typedef int (*QvVoltageFn)(int vcc, int vpp, int vid);
typedef int (*QvMessageFn)(unsigned int flags, const char *format, ...);

/* The record shared by the program and the chip module, fields in order. */
typedef struct ControlBlock {
    uint16_t cmd;
    uint32_t size;
    uint32_t adr;
    uint32_t value;
    uint8_t wralg;
    uint8_t forcewr;
    uint8_t checkwr;
    uint8_t testins;
    uint16_t vcc;      /* tenths of a volt */
    uint16_t vccmax;
    uint16_t vpp;
    uint16_t vppmax;
    uint16_t vid;
    uint16_t vidmax;
    const uint16_t *VccTable;  /* count, then count ascending entries */
    const uint16_t *VppTable;
    const uint16_t *VidTable;
    QvBdportFn bdport;
    QvDelayFn delay;
    QvGetByteFn getbyte;
    QvPutByteFn putbyte;
    QvBufPtrFn bufptr;
    QvSpareFn spare;
    QvSetMarkFn setmark;
    QvProgressFn progress;
    QvVoltageFn voltage;
    QvMessageFn message;
    uint16_t supported[QV_SUPPORTED_COUNT];
    uint32_t emptyval;
    uint8_t pins;
    uint8_t reserved;
    const char *credit;
    OptionDescriptor *options;
} ControlBlock;

/* The one export of a chip module. */
typedef int (*QvDmainFn)(ControlBlock *cb);
#define QV_MODULE_ENTRY "dmain"

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The option entry layout is part of the file-independent contract. */
#ifdef __cplusplus
static_assert(sizeof(OptionDescriptor) == 28, "OptionDescriptor must be 28 bytes");
static_assert(offsetof(OptionDescriptor, kind) == 0, "kind at byte 0");
static_assert(offsetof(OptionDescriptor, name) == 1, "name at bytes 1-15");
static_assert(offsetof(OptionDescriptor, value) == 16, "value at bytes 16-19");
static_assert(offsetof(OptionDescriptor, def) == 20, "def at bytes 20-23");
static_assert(offsetof(OptionDescriptor, max) == 24, "max at bytes 24-27");
#else
_Static_assert(sizeof(OptionDescriptor) == 28, "OptionDescriptor must be 28 bytes");
_Static_assert(offsetof(OptionDescriptor, kind) == 0, "kind at byte 0");
_Static_assert(offsetof(OptionDescriptor, name) == 1, "name at bytes 1-15");
_Static_assert(offsetof(OptionDescriptor, value) == 16, "value at bytes 16-19");
_Static_assert(offsetof(OptionDescriptor, def) == 20, "def at bytes 20-23");
_Static_assert(offsetof(OptionDescriptor, max) == 24, "max at bytes 24-27");
#endif

#endif /* QUORVEL_MODULE_ABI_H */
