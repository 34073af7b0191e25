// Shared by the image format tests: patterned images, records built one by
// one, and running srec_cat.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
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

// One well-formed record, so that a test can break one thing at a time.
inline std::string ihex(unsigned type, unsigned offset, std::vector<unsigned> data) {
    std::vector<unsigned> bytes{unsigned(data.size()), offset >> 8 & 0xFF, offset & 0xFF, type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line = ":";
    char text[4];
    for (unsigned b : bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text + "\n";
}

inline std::string srec(unsigned type, int addressBytes, std::uint32_t address, std::vector<unsigned> data) {
    std::vector<unsigned> bytes{unsigned(addressBytes + data.size() + 1)};
    for (int i = addressBytes - 1; i >= 0; --i) bytes.push_back(address >> (8 * i) & 0xFF);
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line = "S" + std::to_string(type);
    char text[4];
    for (unsigned b : bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    }
    std::snprintf(text, sizeof text, "%02X", ~sum & 0xFF);
    return line + text + "\n";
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
