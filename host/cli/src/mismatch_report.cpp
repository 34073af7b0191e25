#include "mismatch_report.h"

#include <cstdio>

namespace quorvel::cli {

std::string mismatchReport(std::uint32_t count, const std::vector<Mismatch>& shown) {
    std::string text = std::to_string(count) + (count == 1 ? " byte differs" : " bytes differ");
    if (shown.empty()) return text + "\n";
    text += shown.size() < count ? "; the first " + std::to_string(shown.size()) + ":\n" : ":\n";
    text += "  address   file  chip\n";
    for (const Mismatch& m : shown) {
        char line[64];
        if (m.chipByte)
            std::snprintf(line, sizeof line, "  %08X  %02X    %02X\n", m.address, m.fileByte, *m.chipByte);
        else
            std::snprintf(line, sizeof line, "  %08X  %02X    ??\n", m.address, m.fileByte);
        text += line;
    }
    return text;
}

}  // namespace quorvel::cli
