// A progress window for tests: records open, step and close, and reports a
// cancel from a chosen step on, as a user pressing Esc would.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvel/host/services.h"

namespace quorvel::testing {

class RecordingProgress final : public host::ProgressUi {
public:
    enum class Kind { Open, Step, Close };
    struct Event {
        Kind kind;
        std::uint32_t value;  // total for Open, position for Step, 0 for Close
        bool operator==(const Event&) const = default;
    };

    void open(std::uint32_t total) override {
        m_open = true;
        m_events.push_back({Kind::Open, total});
    }
    void close() override {
        m_open = false;
        m_events.push_back({Kind::Close, 0});
    }
    bool step(std::uint32_t position) override {
        m_events.push_back({Kind::Step, position});
        ++m_steps;
        return m_cancelAt != 0 && m_steps >= m_cancelAt;
    }
    bool isOpen() const override { return m_open; }

    // The k-th step from now (1-based) and every later one report a cancel;
    // 0 never cancels.
    void cancelAtStep(unsigned k) {
        m_cancelAt = k;
        m_steps = 0;
    }
    const std::vector<Event>& events() const { return m_events; }
    unsigned steps() const { return m_steps; }
    void clear() {
        m_events.clear();
        m_steps = 0;
    }

private:
    std::vector<Event> m_events;
    bool m_open = false;
    unsigned m_steps = 0;
    unsigned m_cancelAt = 0;
};

} // namespace quorvel::testing
