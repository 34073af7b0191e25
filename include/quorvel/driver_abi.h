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

/* Port bases the host accepts. */
#define QV_PORT_LPT1 888 /* 0x378 */
#define QV_PORT_LPT2 632 /* 0x278 */
#define QV_PORT_LPT3 956 /* 0x3BC */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QUORVEL_DRIVER_ABI_H */
