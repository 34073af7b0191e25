// Direct register access with ioperm and inb/outb (x86, needs root).
#pragma once

#include <memory>

#include "quorvel/platform/port_access.h"

namespace quorvel::drivers {

// An UnreachablePort where direct access does not exist on this machine.
std::shared_ptr<platform::PortBackend> openDirectPort();

} // namespace quorvel::drivers
