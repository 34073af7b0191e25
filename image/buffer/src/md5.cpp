#include "quorvel/image/md5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace quorvel::image {
namespace {

inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t load32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void store32le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The four auxiliary functions of the RFC; F and G in forms that need one
// operation fewer but give the same bits.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += f(b, c, d) + (x) + (t);         \
    a = rotl(a, s) + b

}  // namespace

Md5::Md5() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u} {}

void Md5::processBlocks(const uint8_t* p, size_t count) {
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (; count; --count, p += 64) {
        uint32_t X[16];
        for (int i = 0; i < 16; ++i) X[i] = load32le(p + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        MD5_STEP(F, a, b, c, d, X[0], 0xd76aa478, 7);
        MD5_STEP(F, d, a, b, c, X[1], 0xe8c7b756, 12);
        MD5_STEP(F, c, d, a, b, X[2], 0x242070db, 17);
        MD5_STEP(F, b, c, d, a, X[3], 0xc1bdceee, 22);
        MD5_STEP(F, a, b, c, d, X[4], 0xf57c0faf, 7);
        MD5_STEP(F, d, a, b, c, X[5], 0x4787c62a, 12);
        MD5_STEP(F, c, d, a, b, X[6], 0xa8304613, 17);
        MD5_STEP(F, b, c, d, a, X[7], 0xfd469501, 22);
        MD5_STEP(F, a, b, c, d, X[8], 0x698098d8, 7);
        MD5_STEP(F, d, a, b, c, X[9], 0x8b44f7af, 12);
        MD5_STEP(F, c, d, a, b, X[10], 0xffff5bb1, 17);
        MD5_STEP(F, b, c, d, a, X[11], 0x895cd7be, 22);
        MD5_STEP(F, a, b, c, d, X[12], 0x6b901122, 7);
        MD5_STEP(F, d, a, b, c, X[13], 0xfd987193, 12);
        MD5_STEP(F, c, d, a, b, X[14], 0xa679438e, 17);
        MD5_STEP(F, b, c, d, a, X[15], 0x49b40821, 22);

        MD5_STEP(G, a, b, c, d, X[1], 0xf61e2562, 5);
        MD5_STEP(G, d, a, b, c, X[6], 0xc040b340, 9);
        MD5_STEP(G, c, d, a, b, X[11], 0x265e5a51, 14);
        MD5_STEP(G, b, c, d, a, X[0], 0xe9b6c7aa, 20);
        MD5_STEP(G, a, b, c, d, X[5], 0xd62f105d, 5);
        MD5_STEP(G, d, a, b, c, X[10], 0x02441453, 9);
        MD5_STEP(G, c, d, a, b, X[15], 0xd8a1e681, 14);
        MD5_STEP(G, b, c, d, a, X[4], 0xe7d3fbc8, 20);
        MD5_STEP(G, a, b, c, d, X[9], 0x21e1cde6, 5);
        MD5_STEP(G, d, a, b, c, X[14], 0xc33707d6, 9);
        MD5_STEP(G, c, d, a, b, X[3], 0xf4d50d87, 14);
        MD5_STEP(G, b, c, d, a, X[8], 0x455a14ed, 20);
        MD5_STEP(G, a, b, c, d, X[13], 0xa9e3e905, 5);
        MD5_STEP(G, d, a, b, c, X[2], 0xfcefa3f8, 9);
        MD5_STEP(G, c, d, a, b, X[7], 0x676f02d9, 14);
        MD5_STEP(G, b, c, d, a, X[12], 0x8d2a4c8a, 20);

        MD5_STEP(H, a, b, c, d, X[5], 0xfffa3942, 4);
        MD5_STEP(H, d, a, b, c, X[8], 0x8771f681, 11);
        MD5_STEP(H, c, d, a, b, X[11], 0x6d9d6122, 16);
        MD5_STEP(H, b, c, d, a, X[14], 0xfde5380c, 23);
        MD5_STEP(H, a, b, c, d, X[1], 0xa4beea44, 4);
        MD5_STEP(H, d, a, b, c, X[4], 0x4bdecfa9, 11);
        MD5_STEP(H, c, d, a, b, X[7], 0xf6bb4b60, 16);
        MD5_STEP(H, b, c, d, a, X[10], 0xbebfbc70, 23);
        MD5_STEP(H, a, b, c, d, X[13], 0x289b7ec6, 4);
        MD5_STEP(H, d, a, b, c, X[0], 0xeaa127fa, 11);
        MD5_STEP(H, c, d, a, b, X[3], 0xd4ef3085, 16);
        MD5_STEP(H, b, c, d, a, X[6], 0x04881d05, 23);
        MD5_STEP(H, a, b, c, d, X[9], 0xd9d4d039, 4);
        MD5_STEP(H, d, a, b, c, X[12], 0xe6db99e5, 11);
        MD5_STEP(H, c, d, a, b, X[15], 0x1fa27cf8, 16);
        MD5_STEP(H, b, c, d, a, X[2], 0xc4ac5665, 23);

        MD5_STEP(I, a, b, c, d, X[0], 0xf4292244, 6);
        MD5_STEP(I, d, a, b, c, X[7], 0x432aff97, 10);
        MD5_STEP(I, c, d, a, b, X[14], 0xab9423a7, 15);
        MD5_STEP(I, b, c, d, a, X[5], 0xfc93a039, 21);
        MD5_STEP(I, a, b, c, d, X[12], 0x655b59c3, 6);
        MD5_STEP(I, d, a, b, c, X[3], 0x8f0ccc92, 10);
        MD5_STEP(I, c, d, a, b, X[10], 0xffeff47d, 15);
        MD5_STEP(I, b, c, d, a, X[1], 0x85845dd1, 21);
        MD5_STEP(I, a, b, c, d, X[8], 0x6fa87e4f, 6);
        MD5_STEP(I, d, a, b, c, X[15], 0xfe2ce6e0, 10);
        MD5_STEP(I, c, d, a, b, X[6], 0xa3014314, 15);
        MD5_STEP(I, b, c, d, a, X[13], 0x4e0811a1, 21);
        MD5_STEP(I, a, b, c, d, X[4], 0xf7537e82, 6);
        MD5_STEP(I, d, a, b, c, X[11], 0xbd3af235, 10);
        MD5_STEP(I, c, d, a, b, X[2], 0x2ad7d2bb, 15);
        MD5_STEP(I, b, c, d, a, X[9], 0xeb86d391, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state_[0] = a;
    state_[1] = b;
    state_[2] = c;
    state_[3] = d;
}

void Md5::update(const uint8_t* data, size_t length) {
    if (length == 0) return;
    length_ += length;
    if (pendingLength_) {
        const size_t take = std::min(length, sizeof pending_ - pendingLength_);
        std::memcpy(pending_ + pendingLength_, data, take);
        pendingLength_ += take;
        data += take;
        length -= take;
        if (pendingLength_ < sizeof pending_) return;
        processBlocks(pending_, 1);
        pendingLength_ = 0;
    }
    processBlocks(data, length / 64);
    data += length / 64 * 64;
    length %= 64;
    std::memcpy(pending_, data, length);
    pendingLength_ = length;
}

Md5::Digest Md5::finish() {
    const uint64_t bitLength = length_ * 8;
    // One 0x80 byte, zeros up to 56 mod 64, then the 64-bit length, little-endian.
    uint8_t padding[72] = {0x80};
    const size_t padLength = (pendingLength_ < 56 ? 56 : 120) - pendingLength_;
    for (int i = 0; i < 8; ++i) padding[padLength + i] = uint8_t(bitLength >> (8 * i));
    update(padding, padLength + 8);

    Digest digest;
    for (int i = 0; i < 4; ++i) store32le(digest.data() + 4 * i, state_[i]);
    return digest;
}

Md5::Digest Md5::of(const uint8_t* data, size_t length) {
    Md5 md5;
    md5.update(data, length);
    return md5.finish();
}

std::string digestHex(const Md5::Digest& digest) {
    std::string text;
    char two[3];
    for (uint8_t byte : digest) {
        std::snprintf(two, sizeof two, "%02X", byte);
        text += two;
    }
    return text;
}

}  // namespace quorvel::image
