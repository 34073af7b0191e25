// Reads checked by repetition: the bytes that did not read the same in
// every pass, and how they are told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::host {

struct UnstableByte {
    std::uint32_t address = 0;
    std::uint8_t bits = 0;              // the bits that differed between passes
    std::vector<std::uint8_t> values;   // the byte as each pass read it
};

// Every address whose byte differs between the passes (all of one size).
std::vector<UnstableByte> unstableBytes(const std::vector<std::vector<std::uint8_t>>& passes);

// One line per byte, at most `shown` of them, then "... and N more":
// "  00001234: bits 01 differ (read 5A 5B 5A)".
std::string unstableReport(const std::vector<UnstableByte>& bytes, std::size_t shown = 20);

}  // namespace quorvel::host
