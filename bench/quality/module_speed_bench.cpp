// The largest chip of each module on the virtual board, against the floor a
// real board would need: the module's own waits plus 1 us per port register
// access. Both are exact counts, the same on every machine. The virtual clock
// makes the waits free, so the wall time of a command is what the software
// adds (module, host services, driver, virtual board and chip model); on a
// real board the board and chip part of it is replaced by the port's own
// 1 us accesses.
//
// Each command runs on a blank chip with the host's default write flags
// (force write and write check on). Writes take a random image (almost no
// 0xFF) and a firmware-like one (about half 0xFF). HostWrite and
// CheckedWrite run the whole host side of Write, without and with its read
// of the chip before the first pulse: the difference is what that check
// costs.
#include "module_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "counting_port.h"
#include "firmware_image.h"

namespace {

using namespace quorvel;

struct LargestChip {
    const char* module;
    const char* chip;
};

// The largest part of each module's rows that the virtual board models
// (W27C040 and AT89C51RC are board-row models, not in the shipped lists).
const LargestChip kChips[] = {
    {"uveprom", "27C080"},   {"eraseprom", "W27C040"}, {"jedecflash", "Am29F040B"},
    {"flashvpp", "28F020"},  {"mcuprog", "AT89C51RC"},
};

enum class ImageKind { Random, Firmware };

// How a command is sent: dmain alone, or the host's runDeviceCommand
// (confirmation off) without or with the check before Write.
enum class Path { Dmain, Host, HostChecked };

struct Operation {
    const char* name; // BM_<name>/<module>
    int code;
    ImageKind image;
    Path path = Path::Dmain;
};

const Operation kOperations[] = {
    {"Read", QV_CMD_READ, ImageKind::Random},
    {"Write", QV_CMD_WRITE, ImageKind::Random},
    {"WriteFirmware", QV_CMD_WRITE, ImageKind::Firmware},
    {"Compare", QV_CMD_COMPARE, ImageKind::Random},
    {"Blank", QV_CMD_BLANK, ImageKind::Random},
    {"HostWrite", QV_CMD_WRITE, ImageKind::Random, Path::Host},
    {"CheckedWrite", QV_CMD_WRITE, ImageKind::Random, Path::HostChecked},
};

class NoStatus final : public host::StatusSink {
public:
    void setStatus(std::string_view) override {}
};

int send(testing::ModuleRig& rig, const Operation& op) {
    if (op.path == Path::Dmain) return rig.run(op.code);
    NoStatus status;
    host::ChangeRequest change;
    change.eraseFirst = host::EraseFirst::No;
    change.readFirst = op.path == Path::HostChecked;
    return host::runDeviceCommand(rig.host(), op.code, status, host::IdMismatch::Ignore, &change);
}

std::vector<std::uint8_t> makeImage(ImageKind kind, std::uint32_t size) {
    if (kind == ImageKind::Firmware) return testing::firmwareImage(size, 1);
    std::mt19937 random(1);
    std::vector<std::uint8_t> image(size);
    for (auto& b : image) b = std::uint8_t(random());
    return image;
}

std::uint64_t g_askedUs = 0;
QvDelayFn g_delay = nullptr;
void countingDelay(std::uint32_t us) {
    g_askedUs += us;
    g_delay(us);
}

void runCommand(benchmark::State& state, const LargestChip& target, const Operation& op) {
    auto port = std::make_shared<testing::CountingPort>();
    testing::RigSetup setup; // no module yet: the board is set up in code first
    setup.boardRows = true;
    testing::ModuleRig rig(setup);
    platform::installPortBackend(port);
    sim::board().setStoreFolder("");
    if (!sim::board().insertPart(target.chip) || !rig.bindModule(target.module) || !rig.selectChip(target.chip)) {
        platform::releasePortBackend();
        state.SkipWithError("rig did not start");
        return;
    }
    const auto image = makeImage(op.image, rig.cb().size);
    rig.image().setData(image);
    rig.cb().forcewr = 1; // the host's defaults
    rig.cb().checkwr = 1;
    g_delay = rig.cb().delay;
    rig.cb().delay = countingDelay;

    double softwareS = 0;
    int result = 0;
    for (auto _ : state) {
        g_askedUs = 0;
        port->accesses = 0;
        const auto start = std::chrono::steady_clock::now();
        result = send(rig, op);
        softwareS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    rig.cb().delay = g_delay;
    platform::releasePortBackend();
    if (result != 0) state.SkipWithError("the command failed");
    const double waitsS = double(g_askedUs) / 1e6;
    const double floorS = waitsS + double(port->accesses) * 1e-6;
    state.counters["bytes"] = double(rig.cb().size);
    state.counters["erased_pct"] = 100.0 * double(std::count(image.begin(), image.end(), 0xFF)) / double(image.size());
    state.counters["waits_us"] = double(g_askedUs);
    state.counters["waits_s"] = waitsS;
    state.counters["accesses"] = double(port->accesses);
    state.counters["floor_s"] = floorS;
    state.counters["software_s"] = softwareS;
    state.counters["virtual_board_s"] = waitsS + softwareS;
    state.counters["software_pct_of_floor"] = 100.0 * softwareS / floorS;
    state.SetLabel(std::string(target.module) + " " + target.chip);
}

const bool registered = [] {
    for (const LargestChip& chip : kChips)
        for (const Operation& op : kOperations)
            benchmark::RegisterBenchmark((std::string("BM_") + op.name + "/" + chip.module).c_str(),
                                         [chip, op](benchmark::State& s) { runCommand(s, chip, op); })
                ->Iterations(1)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
