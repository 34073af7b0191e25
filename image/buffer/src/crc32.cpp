#include "quorvel/image/crc32.h"

namespace quorvel::image {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

// Table k answers "the CRC contribution of a byte followed by k zero bytes",
// which lets the loop fold eight bytes per step (slicing-by-8). Table 0 is
// the plain 256-entry table.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables makeTables() {
    SliceTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
}

constexpr SliceTables kTables = makeTables();

inline uint32_t load32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

const std::array<uint32_t, 256>& crc32Table() { return kTables[0]; }

uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length) {
    const auto& t = kTables;
    while (length >= 8) {
        const uint32_t lo = load32le(data) ^ crc;
        const uint32_t hi = load32le(data + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        data += 8;
        length -= 8;
    }
    while (length--) crc = t[0][(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
    return crc;
}

}  // namespace quorvel::image
