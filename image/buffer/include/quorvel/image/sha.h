// SHA-1 (RFC 3174) and SHA-256 (FIPS 180-4): the digests ROM lists publish
// beside a CRC-32. Initialise, update in pieces, finalise, as Md5.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::image {

// The shared block buffering of both (64-byte blocks, big-endian bit length).
template <class Derived>
class ShaBlocks {
public:
    void update(const uint8_t* data, size_t length);

protected:
    void pad();

    uint64_t length_ = 0;  // bytes seen
    uint8_t pending_[64];
    size_t pendingLength_ = 0;
};

class Sha1 : public ShaBlocks<Sha1> {
public:
    using Digest = std::array<uint8_t, 20>;
    Sha1();
    Digest finish();  // not to be updated afterwards
    static Digest of(const uint8_t* data, size_t length);
    void processBlock(const uint8_t* block);

private:
    uint32_t state_[5];
};

class Sha256 : public ShaBlocks<Sha256> {
public:
    using Digest = std::array<uint8_t, 32>;
    Sha256();
    Digest finish();
    static Digest of(const uint8_t* data, size_t length);
    void processBlock(const uint8_t* block);

private:
    uint32_t state_[8];
};

// Lower-case hex, as sha1sum and sha256sum print it.
template <size_t N>
std::string digestHexLower(const std::array<uint8_t, N>& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

}  // namespace quorvel::image
