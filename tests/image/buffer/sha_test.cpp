#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "quorvel/image/buffer_ops.h"
#include "quorvel/image/rom_hashes.h"
#include "quorvel/image/sha.h"

namespace qh = quorvel::image;

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string opensslHex(const std::vector<uint8_t>& data, const EVP_MD* md) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    std::string text;
    char pair[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", out[i]);
        text += pair;
    }
    return text;
}

}  // namespace

// The test vectors of FIPS 180 and RFC 3174.
TEST(Sha, KnownVectors) {
    struct Case { std::string input, sha1, sha256; };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qh::digestHexLower(qh::Sha1::of(bytes(c.input), c.input.size())), c.sha1) << c.input;
        EXPECT_EQ(qh::digestHexLower(qh::Sha256::of(bytes(c.input), c.input.size())), c.sha256) << c.input;
    }
}

// Every length around the padding boundaries, fed whole and in uneven pieces.
TEST(Sha, AgreesWithOpensslAtEveryLengthAndSplit) {
    std::mt19937 random(28);
    for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 32768u}) {
        std::vector<uint8_t> data(length);
        for (uint8_t& b : data) b = uint8_t(random());
        EXPECT_EQ(qh::digestHexLower(qh::Sha1::of(data.data(), length)), opensslHex(data, EVP_sha1())) << length;
        EXPECT_EQ(qh::digestHexLower(qh::Sha256::of(data.data(), length)), opensslHex(data, EVP_sha256())) << length;
        qh::Sha1 sha1;
        qh::Sha256 sha256;
        for (size_t at = 0, step = 1; at < length; at += step, step = step * 3 % 71 + 1) {
            const size_t take = std::min(step, length - at);
            sha1.update(data.data() + at, take);
            sha256.update(data.data() + at, take);
        }
        EXPECT_EQ(qh::digestHexLower(sha1.finish()), opensslHex(data, EVP_sha1())) << length;
        EXPECT_EQ(qh::digestHexLower(sha256.finish()), opensslHex(data, EVP_sha256())) << length;
    }
}

TEST(RomHashes, CommonCrc32IsZlibsAndTheLineNamesEachHash) {
    std::vector<uint8_t> data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    const qh::RomHashes some = qh::romHashes(data);
    EXPECT_EQ(some.crc32, uint32_t(crc32(0L, data.data(), uInt(data.size()))));
    EXPECT_TRUE(some.md5.empty());
    EXPECT_EQ(qh::hashesLine(some), "CRC-32 " + qh::crc32Text(some.crc32) + "  SHA-1 " + opensslHex(data, EVP_sha1()));
    const qh::RomHashes all = qh::romHashes(data, true);
    EXPECT_EQ(all.md5, opensslHex(data, EVP_md5()));
    EXPECT_EQ(all.sha256, opensslHex(data, EVP_sha256()));
    EXPECT_NE(qh::hashesLine(all).find("  MD5 " + all.md5 + "  SHA-256 " + all.sha256), std::string::npos);
    EXPECT_EQ(qh::crc32Text(0x0A2B3C4D), "0A2B3C4D");
}
