// MD5 message digest (RFC 1321): initialise, update in pieces, finalise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::image {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    void update(const uint8_t* data, size_t length);
    // Pads, appends the bit length and returns the digest in the RFC's byte order.
    // The object must not be updated afterwards.
    Digest finish();

    static Digest of(const uint8_t* data, size_t length);

private:
    void processBlocks(const uint8_t* blocks, size_t count);

    uint32_t state_[4];
    uint64_t length_ = 0;  // bytes seen
    uint8_t pending_[64];
    size_t pendingLength_ = 0;
};

// 32 upper-case hex characters, each byte as "%02X" in digest order.
std::string digestHex(const Md5::Digest& digest);

}  // namespace quorvel::image
