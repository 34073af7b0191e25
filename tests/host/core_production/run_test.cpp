// The production run's loop on stand-in hooks: which chip gets which serial,
// what is told and logged, how a failure, a stop and a resumed run go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorvel/host/production.h"

namespace quorvel::host {
namespace {

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Rig {
    std::string folder;
    ProductionPlan plan;
    std::vector<std::string> told;
    std::vector<std::vector<std::uint8_t>> programmed;
    std::vector<std::pair<unsigned, bool>> asked;  // chip, lastFailed
    unsigned failChip = 0;      // this chip (1-based) fails its verify
    unsigned stopBefore = 0;    // the prompt for this chip answers "stop"
    double now = 100;

    Rig() {
        char pattern[] = "/tmp/quorvel-run-XXXXXX";
        folder = ::mkdtemp(pattern);
        plan.image = std::vector<std::uint8_t>(64, 0xFF);
        plan.imageFile = "/images/boot.bin";
        plan.module = "UVEPROM";
        plan.chipName = "27C256";
        plan.serial = SerialNumbering{0x10, 1, 1};
        plan.serialFormat = *parseSerialFormat("be16");
        plan.logFile = folder + "/run.log";
        plan.stateFile = plan.logFile + ".serial";
        plan.crc32 = [](const std::vector<std::uint8_t>& bytes) {
            std::uint32_t sum = 0;  // any function of the bytes will do here
            for (std::uint8_t b : bytes) sum = sum * 31 + b;
            return sum;
        };
        plan.seconds = [this] { return now; };
    }
    ~Rig() { std::system(("rm -rf " + folder).c_str()); }

    ProductionSummary run() {
        ProductionHooks hooks;
        hooks.nextChip = [this](unsigned chip, bool lastFailed) {
            asked.emplace_back(chip, lastFailed);
            return chip != stopBefore;
        };
        hooks.program = [this](const std::vector<std::uint8_t>& bytes) {
            programmed.push_back(bytes);
            now += 2.5;
            ChipOutcome outcome;
            outcome.identifier = 0x8F04;
            if (programmed.size() == failChip) {
                outcome.result = "verify: 1 bytes differ";
                outcome.failAddress = 0x20;
                outcome.expected = 0xFF;
                outcome.found = 0xFE;
            } else {
                outcome.passed = true;
            }
            return outcome;
        };
        hooks.tell = [this](const std::string& line) { told.push_back(line); };
        hooks.stopRequested = [] { return false; };
        return runProduction(plan, hooks);
    }
};

TEST(ProductionRun, ThreeChipsOneFailingAreToldLoggedAndCounted) {
    Rig rig;
    rig.plan.count = 3;
    rig.failChip = 2;
    const ProductionSummary summary = rig.run();
    EXPECT_EQ(summary.passed, 2u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_DOUBLE_EQ(summary.seconds, 7.5);
    EXPECT_EQ(summaryLine(summary), "3 chips: 2 passed, 1 failed, 7.5 s");
    // The failure does not end the run; the prompt after it says so.
    ASSERT_EQ(rig.asked.size(), 3u);
    EXPECT_EQ(rig.asked[2], std::make_pair(3u, true));
    EXPECT_EQ(rig.asked[1], std::make_pair(2u, false));
    // Each chip's copy carries its own number, big-endian at 0x10.
    ASSERT_EQ(rig.programmed.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.programmed[i][0x10], 0x00);
        EXPECT_EQ(rig.programmed[i][0x11], i + 1);
        EXPECT_EQ(rig.programmed[i][0x12], 0xFF);
    }
    ASSERT_EQ(rig.told.size(), 3u);
    const std::string crc = [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", rig.plan.crc32(rig.programmed[0]));
        return std::string(text);
    }();
    EXPECT_EQ(rig.told[0], "chip 1: passed, serial 000001, CRC-32 " + crc + ", 2.5 s");
    EXPECT_TRUE(has(rig.told[1], "chip 2: failed (verify: 1 bytes differ), serial 000002")) << rig.told[1];

    const std::vector<std::string> log = lines(rig.plan.logFile);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(has(log[0], "\"chip_number\":1,\"image\":\"/images/boot.bin\"")) << log[0];
    EXPECT_TRUE(has(log[0], "\"module\":\"UVEPROM\",\"chip\":\"27C256\",\"identifier\":\"00008F04\",\"serial\":1,"));
    EXPECT_TRUE(has(log[0], "\"written_crc32\":\"" + crc + "\",\"result\":\"passed\",\"seconds\":2.5}"));
    EXPECT_TRUE(has(log[1], "\"result\":\"failed\",\"reason\":\"verify: 1 bytes differ\",\"fail_address\":\"00000020\","
                            "\"expected\":\"FF\",\"found\":\"FE\"")) << log[1];
    EXPECT_TRUE(has(log[2], "\"serial\":3,"));
    for (const std::string& line : log) EXPECT_EQ(line.front(), '{');
}

TEST(ProductionRun, AStoppedRunResumesWithTheNextSerial) {
    Rig rig;
    rig.stopBefore = 3;  // the user ends it after chip 2
    ProductionSummary summary = rig.run();
    EXPECT_EQ(summary.passed, 2u);
    EXPECT_EQ(rig.programmed.size(), 2u);
    // The next run of the same log starts over at chip 1, and at serial 3.
    rig.stopBefore = 2;
    rig.programmed.clear();
    summary = rig.run();
    ASSERT_EQ(rig.programmed.size(), 1u);
    EXPECT_EQ(rig.programmed[0][0x11], 3);
    EXPECT_TRUE(has(rig.told.back(), "chip 1: passed, serial 000003")) << rig.told.back();
    EXPECT_EQ(lines(rig.plan.logFile).size(), 3u);
}

TEST(ProductionRun, NoSerialNoNumberAndAStopSignalEndsAfterTheChip) {
    Rig rig;
    rig.plan.serial.reset();
    rig.plan.count = 5;
    ProductionHooks hooks;
    unsigned programmed = 0;
    hooks.nextChip = [](unsigned, bool) { return true; };
    hooks.program = [&](const std::vector<std::uint8_t>& bytes) {
        EXPECT_EQ(bytes, rig.plan.image);  // untouched without --serial
        ChipOutcome outcome;
        outcome.passed = true;
        outcome.stopped = ++programmed == 2;
        return outcome;
    };
    hooks.tell = [&](const std::string& line) { rig.told.push_back(line); };
    hooks.stopRequested = [] { return false; };
    const ProductionSummary summary = runProduction(rig.plan, hooks);
    EXPECT_EQ(programmed, 2u);
    EXPECT_EQ(summary.passed, 2u);
    EXPECT_FALSE(has(rig.told[0], "serial"));
    EXPECT_TRUE(has(lines(rig.plan.logFile)[0], "\"serial\":null"));
}

TEST(ProductionRun, ASerialThatNoLongerFitsStopsTheRunBeforeTheChip) {
    Rig rig;
    rig.plan.serial = SerialNumbering{0x10, 0xFFFF, 1};
    rig.plan.count = 3;
    const ProductionSummary summary = rig.run();
    EXPECT_EQ(rig.programmed.size(), 1u);  // 0xFFFF fits be16, 0x10000 does not
    EXPECT_TRUE(summary.error);
    EXPECT_TRUE(has(rig.told.back(), "serial 65536 does not fit")) << rig.told.back();
}

// Lines from several processes at once: each whole, none lost.
TEST(ProductionLog, ProcessesAppendingAtOnceLoseAndTearNoLine) {
    char pattern[] = "/tmp/quorvel-log-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string log = folder + "/shared.log";
    constexpr int kProcesses = 4, kEach = 50;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < kEach; ++i)
                if (!appendLogLine(log, "{\"p\":" + std::to_string(p) + ",\"i\":" + std::to_string(i) + "," +
                                            std::string(300, 'x') + "}").empty())
                    ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(status, 0);
    }
    const std::vector<std::string> all = lines(log);
    EXPECT_EQ(all.size(), std::size_t(kProcesses * kEach));
    for (const std::string& line : all) {
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
        EXPECT_EQ(line.find('{', 1), std::string::npos) << "two lines in one";
    }
    EXPECT_FALSE(appendLogLine(folder + "/no/such/folder/log", "{}").empty());
    std::system(("rm -rf " + folder).c_str());
}

TEST(ProductionLog, TextIsEscapedAsJson) {
    ChipRecord record;
    record.image = "a \"quoted\"\\name\n";
    record.result = "x";
    const std::string line = jsonLine(record);
    EXPECT_TRUE(has(line, "\"image\":\"a \\\"quoted\\\"\\\\name\\u000A\"")) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace quorvel::host
