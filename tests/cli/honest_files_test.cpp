// Image files and outputs through the real quorvel-cli on the virtual board:
// every image a chip must not be written from is refused in one line with
// exit status 2, the ones that are fine are written and verified, and the
// files the CLI writes (outputs, the virtual chip store) are whole or not
// there, after a full disk, a file-size limit or kill -9.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "child_writes.h"
#include "cli_runner.h"
#include "format_test_helpers.h"
#include "quorvel/image/image_formats.h"

namespace quorvel::testing {
namespace {

const std::string kEnd = ":00000001FF\n";
// Files may grow to 4 blocks of 512 bytes (dash counts in 512, bash in 1024).
const std::string kSmallFileLimit = "ulimit -f 4 &&";

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

struct ImageCase {
    const char* file;
    std::string contents;
    std::vector<std::string> arguments;  // the file name is the last one
    int status;
    std::string line;  // the whole line expected on stderr
};

// The 27C256 holds 32768 bytes: 2048 records of 16 in our own writers' files.
std::vector<ImageCase> refusedImages() {
    const auto image = patternImage(32768);
    std::string cutHex = image::writeIntelHex(image);  // drop the last data record and the end record
    for (int i = 0; i < 2; ++i) cutHex.erase(cutHex.rfind('\n', cutHex.size() - 2) + 1);
    std::string badCount = image::writeSRecord(image);  // S0, 2048 S1, S5, S9
    const std::string s5 = srec(5, 2, 2048, {});
    badCount.replace(badCount.find(s5), s5.size(), srec(5, 2, 2047, {}));
    const std::string w = "write";
    return {
        {"empty.hex", "", {"--yes", w}, 2, "quorvel-cli: empty.hex: the file is empty; it holds no image"},
        {"empty.s19", "", {"--yes", w}, 2, "quorvel-cli: empty.s19: the file is empty; it holds no image"},
        {"end-only.hex", kEnd, {"--yes", w}, 2,
         "quorvel-cli: end-only.hex: line 1: the end-of-file record comes before any data: the file holds no image"},
        {"end-only.s19", srec(9, 2, 0, {}), {"--yes", w}, 2,
         "quorvel-cli: end-only.s19: line 1: no data records: the file holds no image"},
        {"cut.hex", cutHex, {"--yes", w}, 2,
         "quorvel-cli: cut.hex: line 2047: the file ends without its end-of-file record (:00000001FF); it may be cut "
         "short"},
        {"cut.hex", cutHex, {"verify"}, 2,
         "quorvel-cli: cut.hex: line 2047: the file ends without its end-of-file record (:00000001FF); it may be cut "
         "short"},
        {"count.s19", badCount, {"--yes", w}, 2,
         "quorvel-cli: count.s19: line 2050: the S5 record counts 2047 data records, the file has 2048 before it"},
        {"after-s9.s19", srec(1, 2, 0, {1, 2, 3}) + srec(9, 2, 0, {}) + srec(1, 2, 0x10, {4}), {"--yes", w}, 2,
         "quorvel-cli: after-s9.s19: line 3: data after the termination record (S9) on line 2"},
        {"after-s8.s28", srec(2, 3, 0, {1}) + srec(8, 3, 0, {}) + srec(2, 3, 4, {2}), {"--yes", w}, 2,
         "quorvel-cli: after-s8.s28: line 3: data after the termination record (S8) on line 2"},
        {"after-s7.s37", srec(3, 4, 0, {1}) + srec(7, 4, 0, {}) + srec(3, 4, 4, {2}), {"--yes", w}, 2,
         "quorvel-cli: after-s7.s37: line 3: data after the termination record (S7) on line 2"},
        {"after-end.hex", ihex(0, 0, {1, 2, 3}) + kEnd + ihex(0, 0x10, {4}), {"--yes", w}, 2,
         "quorvel-cli: after-end.hex: line 3: data after the end-of-file record on line 2"},
        {"overlap.hex", ihex(0, 0, {1, 2, 3}) + ihex(0, 1, {2, 9}) + kEnd, {"--yes", w}, 2,
         "quorvel-cli: overlap.hex: line 2: address 0x2 already holds 0x03 from line 1; this record gives 0x09"
         " (--overlap last keeps the later record's bytes)"},
        {"overlap.s19", srec(1, 2, 0x100, {0xAA}) + srec(1, 2, 0x100, {0xBB}) + srec(9, 2, 0, {}), {"verify"}, 2,
         "quorvel-cli: overlap.s19: line 2: address 0x100 already holds 0xAA from line 1; this record gives 0xBB"
         " (--overlap last keeps the later record's bytes)"},
        {"twice.bin", text(patternImage(65536)), {"--yes", w}, 2,
         "quorvel-cli: twice.bin has 65536 bytes, more than the chip's 32768 (--truncate takes the first 32768 bytes)"},
        {"twice.bin", text(patternImage(65536)), {"verify"}, 2,
         "quorvel-cli: twice.bin has 65536 bytes, more than the chip's 32768 (--truncate takes the first 32768 bytes)"},
        {"short.bin", std::string(100, 'x'), {"--yes", w}, 2,
         "quorvel-cli: short.bin has 100 bytes, fewer than the chip's 32768"},
        {"empty.bin", "", {"--yes", w}, 2, "quorvel-cli: empty.bin is empty; the chip has 32768 bytes"},
    };
}

TEST(CliHonestFiles, EveryBadImageIsRefusedInOneLineAndTheChipIsNotTouched) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    for (const ImageCase& c : refusedImages()) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(c.file);
        SCOPED_TRACE(arguments.front() + " " + c.file);
        cli.folder().write(c.file, c.contents);
        const CliResult r = cli.run(arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(hasLine(r.err, c.line)) << r.err;
        EXPECT_EQ(count(r.err, "quorvel-cli: "), 1u) << "one line: " << r.err;
        EXPECT_EQ(r.err.find("Writing ..."), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("verified"), std::string::npos) << r.err;
    }
    EXPECT_EQ(cli.run({"blank"}).status, 0) << "nothing reached the chip";
}

TEST(CliHonestFiles, FilesThatCannotBeOpenedSayWhy) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    std::filesystem::create_directories(cli.path("adir"));
    cli.folder().write("afile", "x");
    struct Case {
        const char* file;
        const char* line;
    } cases[] = {
        {"missing.hex", "quorvel-cli: Can't open file: missing.hex (not found)"},
        {"adir", "quorvel-cli: Can't open file: adir (it is a folder)"},
        {"afile/image.bin", "quorvel-cli: Can't open file: image.bin (a part of its path is not a folder)"},
    };
    for (const Case& c : cases) {
        const CliResult r = cli.run({"--yes", "write", c.file});
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_TRUE(hasLine(r.err, c.line)) << r.err;
    }
    if (::geteuid() != 0) {  // root opens every file
        cli.folder().write("locked.bin", std::string(32768, 'x'));
        ::chmod(cli.path("locked.bin").c_str(), 0);
        const CliResult r = cli.run({"verify", "locked.bin"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(hasLine(r.err, "quorvel-cli: Can't open file: locked.bin (permission denied)")) << r.err;
    }
}

TEST(CliHonestFiles, TheSameBytesTwiceAndATruncatedRawFileOnPurposeAreWritten) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("same-twice.hex", ihex(0, 0, {1, 2, 3}) + ihex(0, 0, {1, 2, 3}) + kEnd);
    CliResult r = cli.run({"--yes", "write", "same-twice.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("verified: the chip holds"), std::string::npos) << r.err;

    const auto twice = patternImage(65536);
    cli.folder().write("twice.bin", text(twice));
    CliFolder fresh("27C256", true);
    ASSERT_EQ(fresh.init().status, 0);
    fresh.folder().write("twice.bin", text(twice));
    r = fresh.run({"--yes", "--truncate", "write", "twice.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: twice.bin has 65536 bytes, more than the chip's 32768: only the first "
                               "32768 bytes were loaded, the rest was left out"))
        << r.err;
    EXPECT_NE(r.err.find("verified: the chip holds"), std::string::npos) << r.err;
    ASSERT_EQ(fresh.run({"-q", "read", "back.bin"}).status, 0);
    EXPECT_EQ(fresh.folder().read("back.bin"), text(twice).substr(0, 32768));

    // convert takes the same option; without it the long file is refused.
    r = cli.run({"convert", "twice.bin", "out.hex"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: twice.bin has 65536 bytes, more than the chip's 32768 (--truncate takes "
                               "the first 32768 bytes)"))
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(cli.path("out.hex")));
    r = cli.run({"--truncate", "convert", "twice.bin", "out.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    const image::LoadResult converted = image::loadImage(cli.path("out.hex"), 32768, 0xFF);
    ASSERT_TRUE(converted.ok) << converted.error;
    EXPECT_EQ(converted.bytes, std::vector<std::uint8_t>(twice.begin(), twice.begin() + 32768));
}

TEST(CliHonestFiles, SegmentOffsetsWrapWithinTheirSegmentOnTheChip) {
    CliFolder cli("27C010", true);  // 128 KB: the segment at 0x10000 is on the chip
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    std::vector<unsigned> sixteen;
    for (unsigned i = 0; i < 16; ++i) sixteen.push_back(0x30 + i);
    cli.folder().write("segment.hex", ihex(2, 0, {0x10, 0x00}) + ihex(0, 0xFFF8, sixteen) + kEnd);
    CliResult r = cli.run({"--yes", "write", "segment.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(cli.run({"-q", "read", "chip.bin"}).status, 0);
    const std::string chip = cli.folder().read("chip.bin");
    ASSERT_EQ(chip.size(), 131072u);
    std::string expected(131072, '\xFF');
    for (unsigned i = 0; i < 8; ++i) expected[0x1FFF8 + i] = char(0x30 + i);  // up to the segment's end
    for (unsigned i = 8; i < 16; ++i) expected[0x10000 + i - 8] = char(0x30 + i);  // then its start
    EXPECT_EQ(chip, expected);
}

TEST(CliHonestFiles, AReadUnderAFileSizeLimitSaysSoAndKeepsTheOldFileAlone) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("out/old.bin", "old");
    const CliResult r = cli.run({"read", "out/old.bin"}, kSmallFileLimit);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: Can't write old.bin: Error writing 32768 bytes (File too large)"))
        << r.err;
    EXPECT_EQ(cli.folder().read("out/old.bin"), "old");
    EXPECT_EQ(namesIn(cli.path("out")), std::vector<std::string>{"old.bin"});
}

TEST(CliHonestFiles, AChipStoreThatCannotBeSavedFailsTheWriteWithOneLine) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("zero.bin", std::string(32768, '\0'));
    CliResult r = cli.run({"--yes", "write", "zero.bin"}, kSmallFileLimit);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(count(r.err, "cannot save"), 1u) << r.err;
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: virtual board: cannot save the 27C256 to " +
                                   cli.path("virtual-chips/27C256.bin") +
                                   " (File too large); the next run finds its old contents"))
        << r.err;
    EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("verified"), std::string::npos) << r.err;
    EXPECT_EQ(namesIn(cli.path("virtual-chips")), std::vector<std::string>{"board.lock"})
        << "no temporary file in the store, only the board's lock";
    // As the line said: the next run finds the chip as it was.
    r = cli.run({"blank"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A disk that is really full: a 16 KB tmpfs over a folder, in a mount
// namespace of its own (needs root and unshare; skipped without them). The
// script runs quorvel-cli there and prints its status and what the folder
// holds afterwards, before the namespace and its tmpfs go.
CliResult runOnAFullDisk(const CliFolder& cli, const std::string& folder, const std::string& setup,
                         const std::vector<std::string>& arguments) {
    std::string command = "QUORVEL_CLI_VIRTUAL_CLOCK=1 " + shellQuote(QUORVEL_CLI);
    for (const std::string& argument : arguments) command += " " + shellQuote(argument);
    const std::string script = "mkdir -p " + folder + " && mount -t tmpfs -o size=16k tmpfs " + folder +
                               " || { echo nomount; exit 0; }; " + setup + " " + command +
                               "; echo status=$?; ls -A " + folder + "; cat " + folder + "/* 2>/dev/null; echo";
    return runProgram("/usr/bin/unshare", cli.folder().path(), {"-m", "sh", "-c", script});
}

bool canMountATinyDisk() {
    return ::geteuid() == 0 && std::system("unshare -m true >/dev/null 2>&1") == 0;
}

TEST(CliHonestFiles, AFullDiskFailsTheReadAndTheStoreWithOneLineAndLeavesNoTemporary) {
    if (!canMountATinyDisk()) GTEST_SKIP() << "needs root and unshare -m for a tiny tmpfs";
    CliFolder cli("27C256", true);  // 32 KB: neither its HEX text nor its state fits in 16 KB
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;

    CliResult r = runOnAFullDisk(cli, "out", "printf old > out/old.hex &&", {"read", "out/old.hex"});
    if (r.out.find("nomount") != std::string::npos) GTEST_SKIP() << "tmpfs cannot be mounted here";
    EXPECT_EQ(r.out, "status=2\nold.hex\nold\n") << r.err;
    const std::size_t hexSize = image::writeIntelHex(std::vector<std::uint8_t>(32768, 0xFF)).size();
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: Can't write old.hex: Error writing " + std::to_string(hexSize) +
                                   " bytes (No space left on device)"))
        << r.err;

    cli.folder().write("zero.bin", std::string(32768, '\0'));
    r = runOnAFullDisk(cli, "virtual-chips", "", {"--yes", "write", "zero.bin"});
    // The board's lock (empty once let go) and no chip file, half or whole.
    EXPECT_EQ(r.out, "status=2\nboard.lock\n\n") << "nothing in the store: " << r.err;
    EXPECT_EQ(count(r.err, "cannot save"), 1u) << r.err;
    EXPECT_NE(r.err.find("(No space left on device); the next run finds its old contents"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("verified"), std::string::npos) << r.err;
}

// convert writes 12 MB of Intel HEX; it is stopped half-way through the
// write, then killed: only the old file is in the output folder.
TEST(CliHonestFiles, AConvertKilledInTheMiddleOfItsOutputLeavesTheOldFileAlone) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const auto big = patternImage(4u << 20);
    cli.folder().write("big.bin", text(big));
    const long long complete = (long long)image::writeIntelHex(big).size();
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto start = [&] {
            cli.folder().write("out/big.hex", "old");
            return cli.start({"--size", std::to_string(big.size()), "convert", "big.bin", "out/big.hex"});
        };
        const pid_t child = startAndStopWhileWriting(start, cli.path("out"), complete);
        ASSERT_GT(child, 0) << "convert was never seen writing";
        const int status = endStoppedChild(child, signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(namesIn(cli.path("out")), std::vector<std::string>{"big.hex"});
        EXPECT_EQ(cli.folder().read("out/big.hex"), "old");
    }
}

}  // namespace
}  // namespace quorvel::testing
