/*
 * The exports of a port driver. A driver is a shared library with these
 * names, C linkage; the host resolves them with dlsym.
 */
#ifndef QUORVEL_DRIVER_ABI_H
#define QUORVEL_DRIVER_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Functions. */
typedef int (*QvInitFn)(void);
typedef int (*QvDriverBdportFn)(int command);
typedef int (*QvSetPinFn)(int pin, int level);
typedef int (*QvGetPinFn)(int pin);
typedef int (*QvDriverVoltageFn)(int vcc, int vpp, int vid);

#define QV_DRIVER_INIT "init"
#define QV_DRIVER_BDPORT "bdport"
#define QV_DRIVER_SETPIN "setpin"
#define QV_DRIVER_GETPIN "getpin"
#define QV_DRIVER_VOLTAGE "voltage"
/* Data: uint16_t portadr; uint16_t VccTable[], VppTable[], VidTable[]. */
#define QV_DRIVER_PORTADR "portadr"
#define QV_DRIVER_VCCTABLE "VccTable"
#define QV_DRIVER_VPPTABLE "VppTable"
#define QV_DRIVER_VIDTABLE "VidTable"

/* PortCommand: data in bits 0-7, latch code in bits 8-11, force in bit 15. */
#define QV_PORT_FORCE 0x8000
#define QV_PORT_LATCH(command) (((command) >> 8) & 0x0F)
#define QV_PORT_DATA(command) ((command) & 0xFF)

/* The sixteen latch codes, already in bits 8-11: OR the data byte (and
 * QV_PORT_FORCE) in; QV_PORT_LATCH gives the code itself. */
enum {
    QV_LATCH_RESET = 0x0000,     /* board reset sequence (power-down) */
    QV_LATCH_ADDR_HIGH = 0x0100, /* A8-A15 | row bits */
    QV_READ_SPARE_2 = 0x0200,    /* a read position that gives 0xFF */
    QV_LATCH_VOLTAGE = 0x0300,   /* written by the driver's voltage() only */
    QV_LATCH_NONE_4 = 0x0400,    /* selects nothing */
    QV_LATCH_BUS = 0x0500,       /* data-bus direction; clears 0x1, 0x9 and 0xD */
    QV_LATCH_AUX = 0x0600,       /* test points only */
    QV_LATCH_POWER = 0x0700,     /* supplies on or standby; clears 0x3, 0xB and 0xF */
    QV_READ_STATUS = 0x0800,     /* the port's status register */
    QV_LATCH_ADDR_LOW = 0x0900,  /* A0-A7 */
    QV_READ_SPARE_A = 0x0A00,    /* a read position that gives 0xFF */
    QV_LATCH_CONTROL = 0x0B00,   /* address bits above A15 | control lines */
    QV_LATCH_NONE_C = 0x0C00,    /* selects nothing */
    QV_LATCH_DATA = 0x0D00,      /* byte driven to the chip */
    QV_READ_CHIP = 0x0E00,       /* the byte on the chip's data lines */
    QV_LATCH_ROUTING = 0x0F00    /* supply routing */
};

/* Port bases the host accepts. */
#define QV_PORT_LPT1 888 /* 0x378 */
#define QV_PORT_LPT2 632 /* 0x278 */
#define QV_PORT_LPT3 956 /* 0x3BC */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QUORVEL_DRIVER_ABI_H */
