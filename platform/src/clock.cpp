#include "quorvel/platform/clock.h"

#include <ctime>

namespace quorvel::platform {

std::uint64_t MonotonicClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

namespace {
MonotonicClock g_monotonic;
Clock* g_clock = &g_monotonic;
} // namespace

Clock& clock() { return *g_clock; }

void setClock(Clock* c) { g_clock = c ? c : &g_monotonic; }

std::uint64_t clockNanoseconds() {
    Clock& c = *g_clock;
    const std::uint64_t f = c.frequency();
    const std::uint64_t t = c.now();
    if (f == 1000000000ull || f == 0) return t;
    // Split to avoid overflow for large tick counts.
    return (t / f) * 1000000000ull + (t % f) * 1000000000ull / f;
}

} // namespace quorvel::platform
