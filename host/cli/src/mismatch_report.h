// The report of a verify that found differences: the count, then the first
// differing bytes as address, file byte and chip byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

struct Mismatch {
    std::uint32_t address;
    std::uint8_t fileByte;
    std::optional<std::uint8_t> chipByte;  // nullopt when the chip could not be read back
};

inline constexpr std::size_t kMismatchesShown = 16;

// count: the module's count of differing bytes; shown: the first ones.
std::string mismatchReport(std::uint32_t count, const std::vector<Mismatch>& shown);

}  // namespace quorvel::cli
