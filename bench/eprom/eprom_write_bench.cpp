// A 27C256 written on the virtual board with the real delay: how much the
// whole write takes beyond the waits the module asked for (port commands,
// driver, board and model, the delay's own overshoot). The pulses should
// dominate, as on real hardware: overhead under 5%.
#include "module_rig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

std::uint64_t g_askedUs = 0;
QvDelayFn g_realDelay = nullptr;
void countingDelay(std::uint32_t us) {
    g_askedUs += us;
    g_realDelay(us);
}

void BM_Write27C256(benchmark::State& state) {
    quorvel::testing::RigSetup setup;
    setup.module = "uveprom";
    setup.part = "27C256";
    quorvel::testing::ModuleRig rig(setup);
    if (!rig.started() || !rig.selectChip("27C256")) {
        state.SkipWithError("rig did not start");
        return;
    }
    quorvel::platform::setClock(nullptr); // the real monotonic clock: delay busy-waits for real
    std::mt19937 rng(1);
    std::vector<std::uint8_t> image(32768);
    for (auto& b : image) b = std::uint8_t(rng());
    rig.image().setData(image);
    rig.cb().forcewr = 1; // every byte gets its pulse, in every iteration
    rig.cb().checkwr = 1;
    g_realDelay = rig.cb().delay;
    rig.cb().delay = countingDelay;

    double totalS = 0, askedS = 0;
    for (auto _ : state) {
        g_askedUs = 0;
        auto start = std::chrono::steady_clock::now();
        int result = rig.run(QV_CMD_WRITE);
        totalS += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        askedS += double(g_askedUs) / 1e6;
        if (result != 0) state.SkipWithError("write failed");
    }
    rig.cb().delay = g_realDelay;
    state.counters["total_s"] = totalS / double(state.iterations());
    state.counters["waits_s"] = askedS / double(state.iterations());
    state.counters["overhead_pct"] = askedS > 0 ? 100.0 * (totalS - askedS) / askedS : 0;
}

BENCHMARK(BM_Write27C256)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace
