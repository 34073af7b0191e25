// Shared by the image format tests: patterned images and running srec_cat.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvel::testing {

// Bytes that differ from their neighbours and from 0xFF, so a shifted or
// dropped record shows.
inline std::vector<std::uint8_t> patternImage(std::size_t size, unsigned seed = 1) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = std::uint8_t(x >> 16);
    }
    return bytes;
}

// Runs srec_cat with the arguments (each quoted); true when it exits 0.
inline bool srecCat(const std::vector<std::string>& arguments) {
    std::string command = "'" QUORVEL_SREC_CAT "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2>/dev/null";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quorvel::testing
