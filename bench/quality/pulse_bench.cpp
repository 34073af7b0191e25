// Programming pulses as the chip sees them: a 27C256 written by uveprom with
// the real delay, the pulse widths measured on the socket pins (Vpp on pin
// 3, /CE on 22 low, /OE on 24 high) against the width the module asked for,
// with the machine idle, with every other core busy and with more spinning
// threads than cores, each with and without real-time scheduling for the
// command.
#include "module_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "busy_cores.h"
#include "quorvel/host/realtime.h"

namespace {

using namespace quorvel;

struct Pulse {
    double widthNs;
    double askedNs;
};

std::vector<Pulse> g_pulses;
bool g_inPulse = false;
std::uint64_t g_pulseStart = 0;
std::uint32_t g_askedUs = 0;

// The catalogue's 27C256 with an eye on its pins.
class PulseWatch final : public sim::ChipModel {
public:
    explicit PulseWatch(std::unique_ptr<sim::ChipModel> chip) : m_chip(std::move(chip)) {}
    std::string_view partNumber() const override { return m_chip->partNumber(); }
    sim::SocketKind socket() const override { return m_chip->socket(); }
    void pinsChanged(const sim::SocketPins& pins, std::uint64_t nowNs) override {
        const bool pulse = pins.at(3) >= 115 && pins.low(22) && pins.high(24);
        if (pulse && !g_inPulse) {
            g_pulseStart = nowNs;
            g_askedUs = 0;
        } else if (!pulse && g_inPulse && g_askedUs) {
            g_pulses.push_back({double(nowNs - g_pulseStart), 1000.0 * g_askedUs});
        }
        g_inPulse = pulse;
        m_chip->pinsChanged(pins, nowNs);
    }
    int dataOut(const sim::SocketPins& pins, std::uint64_t nowNs) override { return m_chip->dataOut(pins, nowNs); }
    std::vector<std::uint8_t> saveState() const override { return m_chip->saveState(); }
    bool restoreState(const std::vector<std::uint8_t>& state) override { return m_chip->restoreState(state); }

private:
    std::unique_ptr<sim::ChipModel> m_chip;
};

QvDelayFn g_delay = nullptr;
void watchingDelay(std::uint32_t us) {
    if (g_inPulse && !g_askedUs) g_askedUs = us; // the wait that makes the pulse
    g_delay(us);
}

double percentile(std::vector<double> v, double p) {
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

void BM_PulseWidths27C256(benchmark::State& state) {
    const int load = int(state.range(0));
    const bool realtime = state.range(1) != 0;
    testing::RigSetup setup;
    testing::ModuleRig rig(setup);
    sim::board().setStoreFolder("");
    sim::board().insertChip(std::make_unique<PulseWatch>(sim::makeChipModel("27C256")));
    if (!rig.bindModule("uveprom") || !rig.selectChip("27C256")) {
        state.SkipWithError("rig did not start");
        return;
    }
    platform::setClock(nullptr); // the real clock: delay busy-waits, the chip sees real time
    std::mt19937 random(1);
    std::vector<std::uint8_t> image(rig.cb().size);
    for (auto& b : image) b = std::uint8_t(random() & 0x7F); // every byte needs a pulse
    rig.image().setData(image);
    rig.cb().forcewr = 1;
    rig.cb().checkwr = 1;
    g_delay = rig.cb().delay;
    rig.cb().delay = watchingDelay;
    g_pulses.clear();

    std::unique_ptr<bench::BusyCores> busy;
    if (load) busy = std::make_unique<bench::BusyCores>(load);
    std::string refusal;
    for (auto _ : state) {
        host::RealtimeCommand scope(realtime);
        refusal = scope.refusal();
        if (rig.run(QV_CMD_WRITE) != 0) state.SkipWithError("write failed");
    }
    busy.reset();
    rig.cb().delay = g_delay;
    if (g_pulses.empty()) {
        state.SkipWithError("no pulses seen");
        return;
    }
    std::vector<double> excess;
    for (const Pulse& p : g_pulses) excess.push_back(100.0 * (p.widthNs - p.askedNs) / p.askedNs);
    state.counters["pulses"] = double(g_pulses.size());
    state.counters["asked_us"] = g_pulses.front().askedNs / 1000.0;
    state.counters["median_excess_pct"] = percentile(excess, 0.5);
    state.counters["p99_excess_pct"] = percentile(excess, 0.99);
    state.counters["max_excess_pct"] = *std::max_element(excess.begin(), excess.end());
    state.SetLabel(refusal.empty() ? (realtime ? "real-time" : "normal") : refusal);
}

BENCHMARK(BM_PulseWidths27C256)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"load", "realtime"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
