// CRC32 and MD5 over a 1 MB image, ours next to the well-known libraries.
// Targets: our CRC32 at least 400 MB/s; our MD5 at least 0.7 x OpenSSL's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "quorvel/image/crc32.h"
#include "quorvel/image/md5.h"

namespace {

const std::vector<std::uint8_t>& image() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> v(1 << 20);
        std::mt19937 rng(42);
        for (auto& b : v) b = std::uint8_t(rng());
        return v;
    }();
    return bytes;
}

void finish(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(image().size()));
}

void BM_Crc32_Ours(benchmark::State& state) {
    const auto& data = image();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::image::crc32Jam(data.data(), data.size()));
    finish(state);
}

void BM_Crc32_Zlib(benchmark::State& state) {
    const auto& data = image();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), uInt(data.size())));
    finish(state);
}

void BM_Md5_Ours(benchmark::State& state) {
    const auto& data = image();
    for (auto _ : state) benchmark::DoNotOptimize(quorvel::image::Md5::of(data.data(), data.size()));
    finish(state);
}

void BM_Md5_OpenSsl(benchmark::State& state) {
    const auto& data = image();
    unsigned char digest[16];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    finish(state);
}

}  // namespace

BENCHMARK(BM_Crc32_Ours);
BENCHMARK(BM_Crc32_Zlib);
BENCHMARK(BM_Md5_Ours);
BENCHMARK(BM_Md5_OpenSsl);
