// How much longer than asked the delay service waits, on the real clock, at
// 1, 10, 100 and 1000 us: median and 99th percentile of the overshoot, with
// the machine idle and with every other core busy. The delay adds one tick
// per microsecond by design (1 ns a microsecond on the 1 GHz clock), so a
// good figure is that plus a fraction of a microsecond. The loaded runs are
// measured twice: as the program runs by default, and with the real-time
// setting of the device commands (quorvel/host/realtime.h).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "busy_cores.h"
#include "quorvel/host/realtime.h"
#include "quorvel/host/services.h"
#include "quorvel/platform/clock.h"

namespace {

std::uint64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint64_t(t.tv_sec) * 1000000000ull + std::uint64_t(t.tv_nsec);
}

double percentile(std::vector<double>& v, double p) {
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

void BM_DelayOvershoot(benchmark::State& state) {
    const auto us = std::uint32_t(state.range(0));
    const bool loaded = state.range(1) != 0;
    const bool realtime = state.range(2) != 0;
    quorvel::platform::setClock(nullptr);
    const unsigned samples = us >= 1000 ? 500 : us >= 100 ? 3000 : 20000;
    std::vector<double> overshootNs;
    overshootNs.reserve(samples);
    std::unique_ptr<quorvel::bench::BusyCores> busy;
    if (loaded) busy = std::make_unique<quorvel::bench::BusyCores>();
    for (auto _ : state) {
        const quorvel::host::RealtimeCommand scope(realtime);
        if (realtime && !scope.refusal().empty()) state.SetLabel(scope.refusal());
        overshootNs.clear();
        for (unsigned i = 0; i < samples; ++i) {
            const std::uint64_t start = nowNs();
            quorvel::host::serviceDelay(us);
            overshootNs.push_back(double(nowNs() - start) - 1000.0 * us);
        }
    }
    state.counters["busy_threads"] = busy ? busy->threads() : 0;
    busy.reset();
    state.counters["median_ns"] = percentile(overshootNs, 0.5);
    state.counters["p99_ns"] = percentile(overshootNs, 0.99);
    state.counters["max_ns"] = *std::max_element(overshootNs.begin(), overshootNs.end());
}

BENCHMARK(BM_DelayOvershoot)
    ->ArgsProduct({{1, 10, 100, 1000}, {0, 1}, {0, 1}})
    ->ArgNames({"us", "loaded", "realtime"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
