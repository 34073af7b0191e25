#include "quorvel/host/voltage_text.h"

namespace quorvel::host {

std::string formatVoltage(std::uint16_t tenths) {
    return std::to_string(tenths / 10) + "." + (tenths % 10 ? "5" : "0");
}

} // namespace quorvel::host
