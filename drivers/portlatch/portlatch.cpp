// Port driver for the first board variant.
#define QUORVEL_DRIVER_VARIANT quorvel::drivers::kPortlatch
#include "driver_exports.inc"
