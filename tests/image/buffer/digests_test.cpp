#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "quorvel/image/crc32.h"
#include "quorvel/image/md5.h"

namespace qh = quorvel::image;

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

qh::Md5::Digest opensslMd5(const std::vector<uint8_t>& data) {
    qh::Md5::Digest out{};
    unsigned int outLength = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &outLength, EVP_md5(), nullptr);
    return out;
}

std::string md5Text(const std::string& s) { return qh::digestHex(qh::Md5::of(bytes(s), s.size())); }

}  // namespace

TEST(Crc32, CheckValueOfTheParameterSet) {
    EXPECT_EQ(qh::crc32Jam(bytes("123456789"), 9), 0x340BC6D9u);
}

TEST(Crc32, EmptyImageKeepsTheInitialValue) {
    EXPECT_EQ(qh::crc32Jam(nullptr, 0), 0xFFFFFFFFu);
}

TEST(Crc32, TableIsTheReflectedPolynomialTable) {
    const auto& t = qh::crc32Table();
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 0x77073096u);
    EXPECT_EQ(t[128], 0xEDB88320u);
    EXPECT_EQ(t[255], 0x2D02EF8Du);
}

TEST(Crc32, IsTheComplementOfZlibOverRandomBuffersAndSplits) {
    std::mt19937 rng(1234);
    for (size_t length : {1u, 7u, 8u, 9u, 63u, 64u, 1000u, 4099u, 65536u}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data) b = uint8_t(rng());
        const uint32_t zlibCrc = uint32_t(crc32(0L, data.data(), uInt(length)));
        EXPECT_EQ(qh::crc32Jam(data.data(), length), ~zlibCrc) << length;
        // Feeding the bytes in two pieces must give the same value.
        const size_t cut = length / 3;
        const uint32_t split =
            qh::crc32Update(qh::crc32Update(0xFFFFFFFFu, data.data(), cut), data.data() + cut, length - cut);
        EXPECT_EQ(split, ~zlibCrc) << length;
    }
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* message;
        const char* digest;
    } const cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5Text(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, MatchesOpenSslOverRandomBuffersAndPieces) {
    std::mt19937 rng(99);
    // Lengths around the padding boundaries (55, 56, 64) and larger ones.
    for (size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100003u}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data) b = uint8_t(rng());
        const qh::Md5::Digest expected = opensslMd5(data);
        EXPECT_EQ(qh::Md5::of(data.data(), length), expected) << length;

        qh::Md5 pieces;
        size_t at = 0;
        for (size_t step = 1; at < length; step = step * 3 + 1) {
            const size_t take = std::min(step, length - at);
            pieces.update(data.data() + at, take);
            at += take;
        }
        EXPECT_EQ(pieces.finish(), expected) << length;
    }
}
