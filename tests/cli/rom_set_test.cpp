// ROM sets end to end: a set written chip by chip on the virtual board and
// read back chip by chip into one file gives the file again; sizes and parts
// that do not fit are refused with the lane named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_runner.h"
#include "quorvel/image/image_formats.h"

namespace {

using quorvel::testing::CliFolder;
using quorvel::testing::CliResult;
namespace fs = std::filesystem;

std::vector<std::uint8_t> setImage(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 12345;
    for (auto& byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = std::uint8_t(x >> 16);
    }
    return bytes;
}

TEST(CliRomSet, ASetWrittenChipByChipReadsBackMergedAsTheFile) {
    const struct {
        unsigned chips, width;
        const char* output;  // the merged read's file
    } cases[] = {{2, 1, "back.hex"}, {4, 2, "back.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chips) + " chips of width " + std::to_string(c.width));
        CliFolder cli("27C256", true);
        ASSERT_EQ(cli.init().status, 0);
        const std::vector<std::uint8_t> whole = setImage(32768u * c.chips);
        std::ofstream(cli.path("set.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size()));
        const std::string n = std::to_string(c.chips), w = std::to_string(c.width);
        for (unsigned part = 0; part < c.chips; ++part) {
            const std::string k = std::to_string(part);
            // Each chip of the set is its own virtual chip: a store folder each.
            if (fs::exists(cli.path("virtual-chips")))
                fs::rename(cli.path("virtual-chips"), cli.path("chip-" + std::to_string(part - 1)));
            const CliResult written =
                cli.run({"-q", "--yes", "write", "set.bin", "--split", n, "--part", k, "--width", w});
            ASSERT_EQ(written.status, 0) << written.err;
            const CliResult read = cli.run({"-q", "read", c.output, "--merge", n, "--part", k, "--width", w});
            ASSERT_EQ(read.status, 0) << read.err;
        }
        const quorvel::image::LoadResult back =
            quorvel::image::loadImage(cli.path(c.output), 32768u * c.chips, 0xFF);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.bytes, whole);
        // The last chip holds lane N-1 of the set and not lane 0.
        EXPECT_EQ(cli.run({"-q", "verify", "set.bin", "--split", n, "--part", std::to_string(c.chips - 1), "--width", w}).status, 0);
        const CliResult wrongLane = cli.run({"-q", "verify", "set.bin", "--split", n, "--part", "0", "--width", w});
        EXPECT_EQ(wrongLane.status, 1);
        EXPECT_NE(wrongLane.err.find(c.chips == 2 ? "(even chip, part 0 of 2)" : "(part 0 of 4 in 16-bit words)"),
                  std::string::npos)
            << wrongLane.err;
    }
}

TEST(CliRomSet, WhatDoesNotFitIsRefused) {
    CliFolder cli("27C256");
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("half.bin", std::string(32768, '\x11'));
    cli.folder().write("chip.bin", std::string(32768, '\x22'));
    cli.folder().write("other-set.bin", std::string(3 * 32768, '\x33'));
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"--yes", "write", "half.bin", "--split", "2", "--part", "1"}, 2,
         "half.bin is 32768 bytes, but a set of 2 chips of 32768 bytes is 65536 bytes (odd chip, part 1 of 2)"},
        {{"read", "other-set.bin", "--merge", "2", "--part", "0"}, 2,
         "other-set.bin is 98304 bytes, but a set of 2 chips of 32768 bytes is 65536 bytes (even chip, part 0 of 2); "
         "nothing written"},
        {{"write", "half.bin", "--split", "2"}, 2, "--split 2 needs --part K (0 to 1)"},
        {{"write", "half.bin", "--split", "4", "--part", "4"}, 2, "--split: part 4 of 4: parts count from 0 to 3"},
        {{"write", "half.bin", "--split", "2", "--part", "0", "--width", "3"}, 2, "a lane is 1 or 2 bytes wide, not 3"},
        {{"read", "x.bin", "--split", "2", "--part", "0"}, 2, "--split goes with write, verify, convert and hash"},
        {{"write", "half.bin", "--merge", "2", "--part", "0"}, 2, "--merge goes with read and convert"},
        {{"write", "half.bin", "--part", "0"}, 2, "--part and --width go with --split N or --merge N"},
        {{"convert", "chip.bin", "set.hex", "--split", "2", "--part", "0", "--merge", "2"}, 2,
         "--split and --merge: give one of them, once"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(cli.folder().read("other-set.bin"), std::string(3 * 32768, '\x33')) << "a refused merge writes nothing";
}

TEST(CliRomSet, ConvertSplitsAndMergesWithoutABoard) {
    CliFolder cli("27C256");
    ASSERT_EQ(cli.init().status, 0);
    std::string whole;
    for (int i = 0; i < 65536; ++i) whole.push_back(char(i * 7));
    cli.folder().write("set.bin", whole);
    ASSERT_EQ(cli.run({"-q", "convert", "set.bin", "odd.bin", "--split", "2", "--part", "1"}).status, 0);
    std::string odd;
    for (std::size_t i = 1; i < whole.size(); i += 2) odd.push_back(whole[i]);
    EXPECT_EQ(cli.folder().read("odd.bin"), odd);
    ASSERT_EQ(cli.run({"-q", "convert", "odd.bin", "merged.bin", "--merge", "2", "--part", "1"}).status, 0);
    const std::string merged = cli.folder().read("merged.bin");
    ASSERT_EQ(merged.size(), whole.size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        ASSERT_EQ(merged[i], i % 2 ? whole[i] : '\xFF') << i;
}

} // namespace
