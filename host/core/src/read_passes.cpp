#include "quorvel/host/read_passes.h"

#include <cstdio>

namespace quorvel::host {

std::vector<UnstableByte> unstableBytes(const std::vector<std::vector<std::uint8_t>>& passes) {
    std::vector<UnstableByte> found;
    if (passes.size() < 2) return found;
    const std::vector<std::uint8_t>& first = passes.front();
    for (std::size_t a = 0; a < first.size(); ++a) {
        std::uint8_t bits = 0;
        for (const std::vector<std::uint8_t>& pass : passes) bits |= std::uint8_t(pass[a] ^ first[a]);
        if (bits == 0) continue;
        UnstableByte byte{std::uint32_t(a), bits, {}};
        for (const std::vector<std::uint8_t>& pass : passes) byte.values.push_back(pass[a]);
        found.push_back(std::move(byte));
    }
    return found;
}

std::string unstableReport(const std::vector<UnstableByte>& bytes, std::size_t shown) {
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        std::snprintf(line, sizeof line, "  %08X: bits %02X differ (read", bytes[i].address, bytes[i].bits);
        text += line;
        for (const std::uint8_t value : bytes[i].values) {
            std::snprintf(line, sizeof line, " %02X", value);
            text += line;
        }
        text += ")\n";
    }
    if (bytes.size() > shown) text += "  ... and " + std::to_string(bytes.size() - shown) + " more\n";
    return text;
}

}  // namespace quorvel::host
