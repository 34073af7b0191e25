// Port driver for the second board variant: data lines kept outputs while a
// latch takes its byte, reads taken twice, the port put in byte mode first.
#define QUORVEL_DRIVER_VARIANT quorvel::drivers::kPortlatchB
#include "driver_exports.inc"
