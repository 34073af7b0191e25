// Load for the timing benchmarks: one spinning thread for every core but
// one, each bounded in time so that a benchmark that dies leaves no spinner.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quorvel::bench {

class BusyCores {
public:
    explicit BusyCores(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const unsigned cores = std::thread::hardware_concurrency();
        const auto end = std::chrono::steady_clock::now() + limit;
        for (unsigned i = 1; i < cores; ++i)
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
