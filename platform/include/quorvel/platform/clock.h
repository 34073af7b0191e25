// The monotonic counter behind the delay service and the virtual board's
// sense of time. The program uses the real clock; tests install a virtual
// one so that no test waits in wall time.
#pragma once

#include <cstdint>

namespace quorvel::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Ticks per second; 0 means the machine has no high-resolution counter.
    virtual std::uint64_t frequency() const = 0;
    virtual std::uint64_t now() = 0;
    // Returns once now() is greater than tick. The real clock spins;
    // a virtual clock jumps there.
    virtual void waitUntilAfter(std::uint64_t tick) {
        while (now() <= tick) {
        }
    }
};

// CLOCK_MONOTONIC in nanoseconds (frequency 1,000,000,000).
class MonotonicClock final : public Clock {
public:
    std::uint64_t frequency() const override { return 1000000000ull; }
    std::uint64_t now() override;
};

// A clock that moves only when told to, or when someone waits on it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint64_t frequency = 1000000000ull) : m_frequency(frequency) {}
    std::uint64_t frequency() const override { return m_frequency; }
    std::uint64_t now() override { return m_now; }
    void waitUntilAfter(std::uint64_t tick) override {
        if (m_now <= tick) m_now = tick + 1;
    }
    void advance(std::uint64_t ticks) { m_now += ticks; }
    void set(std::uint64_t tick) { m_now = tick; }

private:
    std::uint64_t m_frequency;
    std::uint64_t m_now = 0;
};

// Process-wide clock, shared by the host's delay and the virtual board.
// Defaults to a MonotonicClock. The caller keeps ownership of what it sets.
Clock& clock();
void setClock(Clock* clock); // nullptr restores the monotonic clock

// Nanoseconds on the process-wide clock (for the virtual board's timing).
std::uint64_t clockNanoseconds();

} // namespace quorvel::platform
