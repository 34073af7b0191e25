// The recording port for the flash module tests: the common PortRecorder
// with the flash board's rules (A16, A17 in latch 0xB bits 0-1, A18 in bit 3;
// the row's control bits masked off by the chip size), a cancel that holds,
// and no programming voltage unless a test asks for one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/port_recorder.h"

namespace quorvel::testing {

class FlashRecorder : public PortRecorder {
public:
    explicit FlashRecorder(const char* module) : PortRecorder(module, rules()) {}

    // Command 1 for a chip of that size; options back at their defaults.
    int select(std::uint32_t size, std::uint16_t vcc = 50, std::uint16_t vpp = 0, std::uint16_t vid = 120) {
        return PortRecorder::select(size, vcc, vpp, vid);
    }

private:
    static RecorderRules rules() {
        RecorderRules r;
        r.topBits = [](int data) { return std::uint32_t((data & 0x03) | ((data & 0x08) >> 1)); };
        r.maskAnySize = true;
        r.cancelHolds = true;
        r.clearMessagesPerRun = true;
        return r;
    }
};

using Words = std::vector<std::string>;

// One expected port word: the latch (0x100 ... 0xE00) with its data byte.
inline std::string w(int latch, int data) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", unsigned(latch | (data & 0xFF)));
    return text;
}
// The bits of latch 0xB an address sets: A16, A17 in bits 0-1, A18 in bit 3.
inline int top(std::uint32_t a) { return int(((a >> 16) & 3) | (((a >> 18) & 1) << 3)); }

// Concatenation of word lists, for writing expected sequences in pieces.
inline Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace quorvel::testing
