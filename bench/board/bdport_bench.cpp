// bdport through a real driver (dlopen from the stage folder) into the
// virtual board. Target: 20 million commands per second on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quorvel/driver_abi.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/dynlib.h"
#include "quorvel/platform/port_access.h"
#include "quorvel/sim/board.h"

namespace {

using namespace quorvel;

const char* const kDrivers[] = {"portlatch", "portlatchb"};

// The board with the driver bound to it, as the program has them.
struct Rig {
    Rig(int driverIndex, const char* part, bool virtualClock) {
        if (virtualClock) platform::setClock(&clock);
        sim::board().reset();
        if (part) sim::board().insertPart(part);
        platform::installPortBackend(std::shared_ptr<platform::PortBackend>(std::shared_ptr<void>(), &sim::board()));
        const char* stage = std::getenv("QUORVEL_STAGE_DIR");
        library.open(std::string(stage ? stage : QUORVEL_STAGE_DIR_AT_BUILD) + "/drivers/" + kDrivers[driverIndex] + ".so");
        bdport = reinterpret_cast<QvDriverBdportFn>(library.symbol(QV_DRIVER_BDPORT));
        init = reinterpret_cast<QvInitFn>(library.symbol(QV_DRIVER_INIT));
    }
    ~Rig() {
        library.close();
        platform::releasePortBackend();
        sim::board().reset();
        platform::setClock(nullptr);
    }
    platform::VirtualClock clock;
    platform::DynamicLibrary library;
    QvDriverBdportFn bdport = nullptr;
    QvInitFn init = nullptr;
};

// The commands of a module's read loop: address low, address high (mostly a
// skipped repeat), read.
std::vector<int> readLoop() {
    std::vector<int> commands;
    for (unsigned address = 0; address < 32768; ++address) {
        commands.push_back(int(0x0900 | (address & 0xFF)));
        commands.push_back(int(0x0100 | (address >> 8)));
        commands.push_back(0x0E00);
    }
    return commands;
}

// Every kind of command, a third of the writes repeats (random supply
// routing would make a chip in the socket complain, so the socket is empty).
std::vector<int> mixedStream() {
    std::mt19937 random(7);
    std::vector<int> commands;
    for (int i = 0; i < 65536; ++i) {
        const unsigned pick = random();
        unsigned code = pick & 0x0F;
        if (code == 0 || code == 5 || code == 7) code = 0x9; // resets and group clears are rare in real streams
        commands.push_back(int(code << 8 | ((pick >> 8) % 3 == 0 ? 0 : (pick >> 16) & 0xFF)));
    }
    return commands;
}

void run(benchmark::State& state, const std::vector<int>& commands, const char* part, bool virtualClock) {
    Rig rig(int(state.range(0)), part, virtualClock);
    if (!rig.bdport || rig.init() != 0) {
        state.SkipWithError("driver not staged or board test failed");
        return;
    }
    rig.bdport(0x8582);
    rig.bdport(0x8780); // supplies on, as during a read
    rig.bdport(0x83DF);
    rig.bdport(0x0FC0);
    rig.bdport(0x0B00);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.bdport(commands[i]));
        if (++i == commands.size()) i = 0;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.SetLabel(kDrivers[state.range(0)]);
}

void BM_ReadLoopEmptySocket(benchmark::State& state) { run(state, readLoop(), nullptr, false); }
void BM_ReadLoop27C256(benchmark::State& state) { run(state, readLoop(), "27C256", false); }
void BM_ReadLoop27C256VirtualClock(benchmark::State& state) { run(state, readLoop(), "27C256", true); }
void BM_MixedEmptySocket(benchmark::State& state) { run(state, mixedStream(), nullptr, false); }

BENCHMARK(BM_ReadLoopEmptySocket)->DenseRange(0, 1);
BENCHMARK(BM_ReadLoop27C256)->DenseRange(0, 1);
BENCHMARK(BM_ReadLoop27C256VirtualClock)->DenseRange(0, 1);
BENCHMARK(BM_MixedEmptySocket)->DenseRange(0, 1);

} // namespace
