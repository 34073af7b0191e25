// The delay service's tick arithmetic on virtual clocks of several frequencies.
#include <gtest/gtest.h>

#include "quorvel/host/services.h"
#include "quorvel/platform/clock.h"
#include "case_name.h"

namespace {

using quorvel::platform::VirtualClock;

struct DelayCase {
    std::uint64_t frequency;
    std::uint32_t microseconds;
    std::uint64_t ticks;  // the counter must be more than this past its start
};

// 3.58 MHz: 3 + 1 ticks a microsecond; 1 MHz: 1 + 1; our 1 GHz clock: 1001.
const DelayCase kDelayCases[] = {
    {3580000, 1000, 4000},
    {3580000, 1, 4},
    {1000000, 10, 20},
    {1000000, 0, 0},
    {1000000000, 1, 1001},
    {1000000000, 1000000, 1001000000ull},
    // Beyond 4.29 s at 1 GHz the 32-bit product would wrap and cut the wait
    // short; the wait stays as long as asked.
    {1000000000, 5000000, 5005000000ull},
    {999999, 7, 7},  // below 1 MHz: one tick a microsecond
};

class DelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayTest, ReturnsOnceTheCounterIsPastStartPlusTicks) {
    const DelayCase& c = GetParam();
    VirtualClock clock(c.frequency);
    quorvel::platform::setClock(&clock);
    clock.set(123456);
    quorvel::host::serviceDelay(c.microseconds);
    EXPECT_EQ(clock.now(), 123456 + c.ticks + 1);
    quorvel::platform::setClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, DelayTest, ::testing::ValuesIn(kDelayCases), [](const auto& info) {
    return quorvel::test::caseName(std::to_string(info.param.frequency) + " Hz " +
                                       std::to_string(info.param.microseconds) + " us",
                                   info.index);
});

TEST(Delay, UsesOnlyTheLow32BitsOfTheFrequency) {
    // 2^32 + 2 MHz reads as 2 MHz: 3 ticks a microsecond.
    VirtualClock clock((1ull << 32) + 2000000);
    quorvel::platform::setClock(&clock);
    quorvel::host::serviceDelay(10);
    EXPECT_EQ(clock.now(), 31u);
    quorvel::platform::setClock(nullptr);
}

} // namespace

namespace {

using quorvel::host::ProgressUi;

// A progress window whose cancel becomes pending after a number of looks,
// as a Ctrl-C arriving in the middle of a long wait.
class PendingCancel final : public ProgressUi {
public:
    explicit PendingCancel(unsigned looksBefore) : m_looksBefore(looksBefore) {}
    void open(std::uint32_t) override { m_open = true; }
    void close() override { m_open = false; }
    bool step(std::uint32_t) override { return false; }
    bool isOpen() const override { return m_open; }
    bool cancelPending() const override { return ++m_looks > m_looksBefore; }

private:
    unsigned m_looksBefore;
    mutable unsigned m_looks = 0;
    bool m_open = false;
};

struct CancelledDelay : ::testing::Test {
    VirtualClock clock{1000000}; // 2 ticks a microsecond
    void SetUp() override {
        quorvel::platform::setClock(&clock);
        quorvel::host::forgetProgressCancel();
    }
    void TearDown() override {
        quorvel::host::closeProgress();
        quorvel::host::setServiceProgressUi(nullptr);
        quorvel::host::forgetProgressCancel();
        quorvel::platform::setClock(nullptr);
    }
    void openAt(PendingCancel& ui, std::uint32_t position) {
        quorvel::host::setServiceProgressUi(&ui);
        quorvel::host::serviceProgress(1000, QV_PROGRESS_START);
        quorvel::host::serviceProgress(position, QV_PROGRESS_STEP);
    }
};

// Tpw=4294967295 once became a wait of 71 minutes that no Ctrl-C ended.
TEST_F(CancelledDelay, APendingCancelEndsALongWaitWithinOneSlice) {
    const struct {
        unsigned looksBefore;
        std::uint64_t waitedTicks; // at most
    } cases[] = {
        {0, 0},                                        // pending before the wait: no wait at all
        {3, 3 * 2 * std::uint64_t(quorvel::host::kDelaySliceUs) + 1}, // after three slices
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.looksBefore);
        PendingCancel ui(c.looksBefore);
        openAt(ui, 250);
        clock.set(1000);
        quorvel::host::serviceDelay(0xFFFFFFFFu);
        EXPECT_LE(clock.now() - 1000, c.waitedTicks);
        const quorvel::host::ProgressCancel cancel = quorvel::host::progressCancel();
        EXPECT_TRUE(cancel.cancelled);
        EXPECT_EQ(cancel.position, 250u);
        EXPECT_EQ(cancel.end, 1000u);
        // Every later long wait of the cancelled command ends at once.
        const std::uint64_t before = clock.now();
        quorvel::host::serviceDelay(50000);
        EXPECT_EQ(clock.now(), before);
        quorvel::host::closeProgress(); // while ui, the window's stand-in, still lives
        quorvel::host::forgetProgressCancel();
    }
}

TEST_F(CancelledDelay, ShortWaitsAndWaitsWithoutAWindowRunWhole) {
    PendingCancel ui(0);
    openAt(ui, 1);
    clock.set(0);
    quorvel::host::serviceDelay(quorvel::host::kDelayWholeUs);
    EXPECT_EQ(clock.now(), 2u * quorvel::host::kDelayWholeUs + 1);
    EXPECT_FALSE(quorvel::host::progressCancel().cancelled);

    quorvel::host::closeProgress();
    clock.set(0);
    quorvel::host::serviceDelay(60000000);
    EXPECT_EQ(clock.now(), 2u * 60000000 + 1);
    EXPECT_FALSE(quorvel::host::progressCancel().cancelled);
}

TEST_F(CancelledDelay, WithoutACancelALongWaitRunsWhole) {
    PendingCancel ui(~0u);
    openAt(ui, 1);
    clock.set(7);
    quorvel::host::serviceDelay(123456789);
    EXPECT_EQ(clock.now(), 7 + 2u * 123456789 + 1);
    EXPECT_FALSE(quorvel::host::progressCancel().cancelled);
    quorvel::host::closeProgress(); // while ui still lives
}

} // namespace
