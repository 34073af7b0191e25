#include "quorvel/image/rom_hashes.h"

#include <cstdio>

#include "quorvel/image/buffer_ops.h"
#include "quorvel/image/crc32.h"
#include "quorvel/image/md5.h"
#include "quorvel/image/sha.h"

namespace quorvel::image {

uint32_t crc32Common(const uint8_t* data, size_t length) { return ~crc32Jam(data, length); }

RomHashes romHashes(const uint8_t* data, size_t length, bool all) {
    RomHashes hashes;
    hashes.crc32 = crc32Common(data, length);
    hashes.sha1 = digestHexLower(Sha1::of(data, length));
    if (all) {
        hashes.md5 = digestHexLower(Md5::of(data, length));
        hashes.sha256 = digestHexLower(Sha256::of(data, length));
    }
    return hashes;
}

std::string hashesLine(const RomHashes& hashes) {
    std::string line = "CRC-32 " + crc32Text(hashes.crc32) + "  SHA-1 " + hashes.sha1;
    if (!hashes.md5.empty()) line += "  MD5 " + hashes.md5;
    if (!hashes.sha256.empty()) line += "  SHA-256 " + hashes.sha256;
    return line;
}

}  // namespace quorvel::image
