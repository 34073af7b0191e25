// How an erase shows in the progress window, for the module board tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "module_rig.h"

namespace quorvel::testing {

// eraseprom: erase attempts = the "bar back to 0" steps; each attempt's verify steps at 0 too.
inline unsigned eraseAttempts(const RecordingProgress& p) {
    unsigned zeroSteps = 0;
    for (const auto& e : p.events()) zeroSteps += e.kind == RecordingProgress::Kind::Step && e.value == 0;
    return zeroSteps / 2;
}

// flashvpp: the Quick group's most erase pulses (the module's default: 1000 of 10 ms).
constexpr std::uint32_t kPassLimit = 1000;
// A typical part: about 1 s of 10 ms pulses.
constexpr std::uint32_t kTypicalPasses = 100;

inline std::vector<std::uint32_t> passesUpTo(std::uint32_t last) {
    std::vector<std::uint32_t> passes(last);
    for (std::uint32_t pass = 1; pass <= last; ++pass) passes[pass - 1] = pass;
    return passes;
}

// A flashvpp erase shows two windows: pre-programming every byte to 00h
// (total: the size, a step every size/64 bytes), then the erase passes
// (total: the pass limit). The steps of the second one.
inline std::vector<std::uint32_t> erasePassSteps(const RecordingProgress& progress, std::uint32_t size,
                                                 std::uint32_t limit = kPassLimit) {
    using Kind = RecordingProgress::Kind;
    std::vector<RecordingProgress::Event> preprogram{{Kind::Open, size}};
    for (std::uint32_t a = 0; a < size; a += size / 64) preprogram.push_back({Kind::Step, a});
    preprogram.push_back({Kind::Close, 0});
    preprogram.push_back({Kind::Open, limit});
    const auto& events = progress.events();
    if (events.size() < preprogram.size() || !std::equal(preprogram.begin(), preprogram.end(), events.begin())) {
        ADD_FAILURE() << "no pre-programming window before the erase passes";
        return {};
    }
    std::vector<std::uint32_t> steps;
    for (auto e = events.begin() + std::ptrdiff_t(preprogram.size()); e != events.end(); ++e)
        if (e->kind == Kind::Step) steps.push_back(e->value);
    return steps;
}

} // namespace quorvel::testing
