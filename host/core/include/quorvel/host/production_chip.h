// One chip of a production run on the host: the identifier read for the
// log, then Write through runDeviceCommand() (the identifier check, the
// check before the first pulse, erase where asked), then Compare; every
// command ends with the module's power-down.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvel/host/device_commands.h"
#include "quorvel/host/production.h"

namespace quorvel::host {

class Host;
class ImageBuffer;

ChipOutcome writeProductionChip(Host& host, ImageBuffer& image, StatusSink& status,
                                const std::vector<std::uint8_t>& bytes, EraseFirst eraseFirst, bool verify);

}  // namespace quorvel::host
