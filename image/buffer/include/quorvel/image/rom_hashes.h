// The hashes ROM lists publish, over one image: the common (zlib) CRC-32,
// SHA-1, and on request MD5 and SHA-256, in the texts the CLI prints and
// the status bar shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::image {

struct RomHashes {
    uint32_t crc32 = 0;  // the common CRC-32 (zlib, crc32 of libarchive-zip-perl), not JAMCRC
    std::string sha1;    // lower-case hex, as sha1sum prints it
    std::string md5;     // lower-case hex; empty unless asked for
    std::string sha256;  // lower-case hex; empty unless asked for
};

RomHashes romHashes(const uint8_t* data, size_t length, bool all = false);
inline RomHashes romHashes(const std::vector<uint8_t>& bytes, bool all = false) {
    return romHashes(bytes.data(), bytes.size(), all);
}

// The common CRC-32 alone.
uint32_t crc32Common(const uint8_t* data, size_t length);
// crc32Text() of buffer_ops.h gives "1A2B3C4D".

// "CRC-32 1a2b3c4d  SHA-1 ..." on one line; with MD5 and SHA-256 when they were computed.
std::string hashesLine(const RomHashes& hashes);

}  // namespace quorvel::image
