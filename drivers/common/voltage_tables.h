// The three supplies' tables and the voltage byte, shared by both drivers.
#pragma once

#include <cstdint>

namespace quorvel::drivers {

// The exported layout: a count N, then N ascending entries in tenths of a volt.
template <unsigned N>
struct VoltageTable {
    std::uint16_t count;
    std::uint16_t entries[N];
};

inline constexpr VoltageTable<4> kVccTable{4, {45, 50, 55, 60}};
inline constexpr VoltageTable<32> kVppTable{32,
                                            {55,  65,  75,  85,  95,  105,                // 1 V steps
                                             110, 115, 120, 125, 130, 135, 140, 145, 150, // 0.5 V steps
                                             155, 160, 165, 170, 175, 180, 185, 190, 195, //
                                             200, 205, 210,                               //
                                             220, 230, 240, 250, 260}};                   // 1 V steps
inline constexpr VoltageTable<2> kVidTable{2, {120, 140}};

// Bit 7 (range) and bits 0-3 (step) of the voltage byte for each VppTable
// index: with bit 7 set the step n gives 20.5 V - n V, else 26.0 V - n V.
inline constexpr std::uint8_t kVppCodeTable[32] = {
    0x8F, 0x8E, 0x8D, 0x8C, 0x8B, 0x8A, 0x0F, 0x89, 0x0E, 0x88, 0x0D, 0x87, 0x0C, 0x86, 0x0B, 0x85,
    0x0A, 0x84, 0x09, 0x83, 0x08, 0x82, 0x07, 0x81, 0x06, 0x80, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00};

// The index of the largest entry not above value; 0 for value 0 and for a
// value below the first entry.
template <unsigned N>
constexpr unsigned tableIndex(const VoltageTable<N>& table, unsigned value) {
    if (value == 0) return 0;
    for (unsigned i = N; i > 0; --i)
        if (table.entries[i - 1] <= value) return i - 1;
    return 0;
}

// The byte for latch 0x3; each argument counts with its low 16 bits.
constexpr std::uint8_t voltageByte(int vcc, int vpp, int vid) {
    unsigned byte = tableIndex(kVccTable, unsigned(vcc) & 0xFFFF) << 4;
    byte |= kVppCodeTable[tableIndex(kVppTable, unsigned(vpp) & 0xFFFF)];
    byte |= (tableIndex(kVidTable, unsigned(vid) & 0xFFFF) ^ 1) << 6;
    return std::uint8_t(byte);
}

static_assert(sizeof(VoltageTable<32>) == 66, "the exported layout has no padding");

} // namespace quorvel::drivers
