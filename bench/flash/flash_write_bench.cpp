// A 512 KB 29F040 written by jedecflash on the virtual board with the real
// delay: the whole write against the chip's own busy time (7 us per byte
// program in the Am29F040B model). What is left is the software: port
// commands, driver, board, model, the 1 us poll granularity and the 100 ms
// start wait. The chip should dominate, as on real hardware.
#include "module_rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr std::uint32_t kSize = 524288;
constexpr double kProgramS = 7e-6;  // the model's byte program time
constexpr double kStartWaitS = 0.1; // the start sequence's settling wait

void BM_WriteAm29F040B(benchmark::State& state) {
    quorvel::testing::RigSetup setup;
    setup.module = "jedecflash";
    setup.part = "Am29F040B";
    quorvel::testing::ModuleRig rig(setup);
    if (!rig.started() || !rig.selectChip("Am29F040B")) {
        state.SkipWithError("rig did not start");
        return;
    }
    quorvel::platform::setClock(nullptr); // the real monotonic clock: delay busy-waits for real
    std::mt19937 rng(1);
    std::vector<std::uint8_t> image(kSize);
    for (auto& b : image) b = std::uint8_t(rng());
    rig.image().setData(image); // rewriting the same bytes programs them again

    double totalS = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = rig.run(QV_CMD_WRITE);
        totalS += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) state.SkipWithError("write failed");
    }
    const double perWrite = totalS / double(state.iterations());
    const double busy = kSize * kProgramS;
    state.counters["total_s"] = perWrite;
    state.counters["chip_busy_s"] = busy;
    state.counters["outside_busy_pct"] = 100.0 * (perWrite - busy) / perWrite;
    state.counters["software_pct"] = 100.0 * (perWrite - busy - kStartWaitS) / perWrite;
}

BENCHMARK(BM_WriteAm29F040B)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same write on the virtual clock: waits cost nothing, so this is the
// software alone (module, host services, driver, board, model) per byte.
void BM_WriteAm29F040BSoftwareOnly(benchmark::State& state) {
    quorvel::testing::RigSetup setup;
    setup.module = "jedecflash";
    setup.part = "Am29F040B";
    quorvel::testing::ModuleRig rig(setup);
    if (!rig.started() || !rig.selectChip("Am29F040B")) {
        state.SkipWithError("rig did not start");
        return;
    }
    std::mt19937 rng(1);
    std::vector<std::uint8_t> image(kSize);
    for (auto& b : image) b = std::uint8_t(rng());
    rig.image().setData(image);
    for (auto _ : state)
        if (rig.run(QV_CMD_WRITE) != 0) state.SkipWithError("write failed");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSize);
}

BENCHMARK(BM_WriteAm29F040BSoftwareOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
