// The undo history over a 1 MB image: the memory it holds (counters
// held_MB: steps and its copy of the image) and the time to record a step.
// Typed bytes cost a few dozen bytes a step; a whole-image step (a fill, a
// Read that changes every byte) costs 2.25 MB, so the 64 MB budget keeps
// the last 28 of those. Target: a whole-image step recorded in under 15 ms
// (about 10 ms here, most of it the copies of before and after).
#include <benchmark/benchmark.h>

#include <vector>

#include "quorvel/image/undo_history.h"

namespace {

using quorvel::image::ImageModel;
using quorvel::image::UndoHistory;

constexpr std::uint32_t kSize = 1 << 20;

void report(benchmark::State& state, const UndoHistory& history)
{
    state.counters["held_MB"] = double(history.memoryUsed()) / double(1 << 20);
    state.counters["steps"] = double(history.steps());
}

// state.range(0) whole-image fills, each a step.
void BM_Undo_WholeImageFills(benchmark::State& state)
{
    ImageModel image;
    image.reset(kSize, 0xFF);
    UndoHistory history(image);
    std::vector<std::uint8_t> fill(kSize);
    std::uint8_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            std::fill(fill.begin(), fill.end(), value++);
            image.write(0, fill.data(), kSize);
        }
    }
    report(state, history);
}
BENCHMARK(BM_Undo_WholeImageFills)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1000 typed bytes, each a step of its own.
void BM_Undo_TypedBytes(benchmark::State& state)
{
    ImageModel image;
    image.reset(kSize, 0xFF);
    UndoHistory history(image, UndoHistory::kDefaultBudget, 1000);
    for (auto _ : state)
        for (std::uint32_t i = 0; i < 1000; ++i) image.setByte(i * 997 % kSize, std::uint8_t(i));
    report(state, history);
}
BENCHMARK(BM_Undo_TypedBytes)->Unit(benchmark::kMicrosecond)->Iterations(1);

// A device Read that changes one byte in 64 and reports the whole image.
void BM_Undo_SparseRead(benchmark::State& state)
{
    ImageModel image;
    image.reset(kSize, 0xFF);
    UndoHistory history(image);
    for (auto _ : state) {
        std::uint8_t* p = image.pointer(0, kSize);
        for (std::uint32_t i = 0; i < kSize; i += 64) p[i] ^= 0x5A;
        image.written(0, kSize);
    }
    report(state, history);
}
BENCHMARK(BM_Undo_SparseRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
