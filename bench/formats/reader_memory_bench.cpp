// The readers' peak heap for a 1 MB image assembled at 0x08000000 (a
// microcontroller's flash), read with --offset 0x08000000: the image, a bit
// per byte and an entry per record, not a table per byte of address space.
// Counted by replacing the global allocator; the text itself is made before
// counting starts (loadImage's row includes the text it reads).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "quorvel/image/image_formats.h"

namespace {

std::atomic<std::size_t> g_now{0}, g_peak{0};

void counted(void* block) {
    if (!block) return;
    const std::size_t now = g_now += malloc_usable_size(block);
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    counted(block);
    return block;
}
void operator delete(void* block) noexcept {
    if (block) g_now -= malloc_usable_size(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using namespace quorvel::image;

constexpr std::uint32_t kImage = 1u << 20;
constexpr std::uint32_t kBase = 0x08000000;

std::vector<std::uint8_t> image() {
    std::vector<std::uint8_t> bytes(kImage);
    std::uint32_t x = 7;
    for (auto& byte : bytes) byte = std::uint8_t((x = x * 1103515245u + 12345u) >> 16);
    return bytes;
}

// Peak heap above what was in use before, in bytes, of one call.
template <typename Read>
void measure(benchmark::State& state, Read read) {
    std::size_t peak = 0;
    for (auto _ : state) {
        g_peak = g_now.load();
        const std::size_t before = g_now;
        const LoadResult result = read();
        if (!result.ok) state.SkipWithError(result.error.c_str());
        peak = g_peak - before;
    }
    state.counters["peak_heap_bytes"] = double(peak);
    state.counters["image_bytes"] = kImage;
    state.counters["times_image"] = double(peak) / kImage;
}

void BM_ReadIntelHexAtFlashAddress(benchmark::State& state) {
    const std::string text = writeIntelHex(image(), kBase);
    measure(state, [&] { return parseIntelHex(text, kImage, 0xFF, {kBase, Overlap::Refuse}); });
}

void BM_ReadSRecordAtFlashAddress(benchmark::State& state) {
    const std::string text = writeSRecord(image(), kBase);
    measure(state, [&] { return parseSRecord(text, kImage, 0xFF, {kBase, Overlap::Refuse}); });
}

void BM_LoadIntelHexFileAtFlashAddress(benchmark::State& state) {
    char path[] = "/tmp/quorvel-bench-XXXXXX.hex";
    const int fd = ::mkstemps(path, 4);
    ::close(fd);
    if (!saveImage(path, image(), ImageFormat::IntelHex, kBase).ok) state.SkipWithError("cannot write the file");
    measure(state, [&] {
        return loadImage(path, kImage, 0xFF, std::nullopt, LongRawFile::Refuse, {kBase, Overlap::Refuse});
    });
    state.counters["file_bytes"] = double(writeIntelHex(image(), kBase).size());
    ::unlink(path);
}

}  // namespace

BENCHMARK(BM_ReadIntelHexAtFlashAddress)->Iterations(3);
BENCHMARK(BM_ReadSRecordAtFlashAddress)->Iterations(3);
BENCHMARK(BM_LoadIntelHexFileAtFlashAddress)->Iterations(3);
