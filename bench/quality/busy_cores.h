// Load for the timing benchmarks: spinning threads, each bounded in time so
// that a benchmark that dies leaves no spinner. Level 1: every core but one
// busy (the measuring thread has a core to itself); level 2: twice as many
// spinners as cores, as during a parallel build.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quorvel::bench {

class BusyCores {
public:
    explicit BusyCores(int level = 1, std::chrono::seconds limit = std::chrono::seconds(120)) {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned spinners = level >= 2 ? 2 * cores : cores - 1;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (unsigned i = 0; i < spinners; ++i)
            m_threads.emplace_back([this, end] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end)
                    for (int k = 0; k < 1000; ++k) spin = spin + 1;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& t : m_threads) t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    unsigned threads() const { return unsigned(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace quorvel::bench
