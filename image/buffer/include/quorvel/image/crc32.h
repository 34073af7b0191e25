// CRC-32 with the JAMCRC parameter set: reflected polynomial 0xEDB88320,
// initial value 0xFFFFFFFF, no final complement. The value is the bitwise
// complement of the common (zlib) CRC-32; "123456789" gives 0x340BC6D9.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel::image {

// The 256-entry table of the reflected polynomial, one lookup per byte.
const std::array<uint32_t, 256>& crc32Table();

// Continues a running CRC over more bytes; no pre- or post-conditioning.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length);

// The whole JAMCRC: start at 0xFFFFFFFF, no final complement.
inline uint32_t crc32Jam(const uint8_t* data, size_t length) {
    return crc32Update(0xFFFFFFFFu, data, length);
}

}  // namespace quorvel::image
