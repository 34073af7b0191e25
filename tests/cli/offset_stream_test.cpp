// Files as users have them, end to end on the virtual board: an image at its
// CPU address goes in with --offset (and the refusal says which one), "-" is
// standard input and output, overlapping records with --overlap last, odd
// ROM set sizes and repeated options, and no size that makes the program abort.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "cli_runner.h"
#include "format_test_helpers.h"
#include "quorvel/image/image_formats.h"

namespace quorvel::testing {
namespace {

constexpr std::uint32_t kChip = 32768;  // 27C256

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A shell command line in the folder, with the virtual clock, for pipes.
CliResult shell(const CliFolder& cli, const std::string& line) {
    return runProgram("/bin/sh", cli.folder().path(), {"-c", line}, {"QUORVEL_CLI_VIRTUAL_CLOCK=1"});
}

std::string cliWord() { return shellQuote(QUORVEL_CLI); }

// The chip's bytes, read through the CLI.
std::string chipBytes(const CliFolder& cli) {
    const CliResult read = cli.run({"-q", "read", "chip-now.bin"});
    EXPECT_EQ(read.status, 0) << read.err;
    return cli.folder().read("chip-now.bin");
}

TEST(CliOffset, AnImageAtItsCpuAddressGoesInWithTheOffsetTheRefusalGives) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const std::vector<std::uint8_t> image = patternImage(kChip, 11);
    cli.folder().write("image.bin", text(image));
    // srec_cat places the image at 0x8000, as an assembler for a 6502 ROM would.
    ASSERT_TRUE(srecCat({cli.path("image.bin"), "-binary", "-offset", "0x8000", "-o", cli.path("math16.s19"),
                         "-motorola"}));

    const CliResult refused = cli.run({"--yes", "write", "math16.s19"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(hasLine(refused.err,
                        "quorvel-cli: math16.s19: line 2: data at 0x8000 is beyond the chip's 32768 bytes; all of the "
                        "file's data, 0x8000-0xFFFF, lies in the chip-sized window at 0x8000: `quorvel-cli --yes write "
                        "math16.s19 --offset 0x8000` loads it at chip address 0"))
        << refused.err;
    EXPECT_EQ(refused.err.find("Writing"), std::string::npos) << "refused before the chip";

    // The command the message gives.
    const CliResult written = cli.run({"-q", "--yes", "write", "math16.s19", "--offset", "0x8000"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(chipBytes(cli), text(image));
    EXPECT_EQ(cli.run({"-q", "verify", "math16.s19", "--offset", "32768"}).status, 0);

    // read writes its records at the offset: srec_cat finds the image there.
    ASSERT_EQ(cli.run({"-q", "read", "back.hex", "--offset", "0x8000"}).status, 0);
    ASSERT_TRUE(srecCat({cli.path("back.hex"), "-intel", "-offset", "-0x8000", "-o", cli.path("back.bin"), "-binary"}));
    EXPECT_EQ(cli.folder().read("back.bin"), text(image));

    // convert: IN from the offset, a raw OUT from chip address 0, a text OUT at the offset again.
    ASSERT_EQ(cli.run({"-q", "convert", "math16.s19", "c.bin", "--offset", "0x8000"}).status, 0);
    EXPECT_EQ(cli.folder().read("c.bin"), text(image));
    ASSERT_EQ(cli.run({"-q", "convert", "math16.s19", "c.hex", "--offset", "0x8000", "--size", "32768"}).status, 0);
    const image::LoadResult moved =
        image::loadImage(cli.path("c.hex"), kChip, 0xFF, std::nullopt, image::LongRawFile::Refuse, {0x8000});
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(text(moved.bytes), text(image));

    // A wrong offset names itself; a raw file has no addresses to write.
    const CliResult below = cli.run({"verify", "math16.s19", "--offset", "0x9000"});
    EXPECT_EQ(below.status, 2);
    EXPECT_NE(below.err.find("data at 0x8000 is below the offset 0x9000"), std::string::npos) << below.err;
    const CliResult beyond = cli.run({"verify", "math16.s19", "--offset", "0x7000"});
    EXPECT_NE(beyond.err.find("beyond the chip's 32768 bytes from the offset 0x7000"), std::string::npos) << beyond.err;
    EXPECT_NE(beyond.err.find("`quorvel-cli verify math16.s19 --offset 0x8000`"), std::string::npos) << beyond.err;
    const CliResult raw = cli.run({"read", "o.bin", "--offset", "0x8000"});
    EXPECT_EQ(raw.status, 2);
    EXPECT_TRUE(hasLine(raw.err, "quorvel-cli: --offset 0x8000: a raw file has no addresses; write ihex or srec "
                                 "(--format) to place the image there"))
        << raw.err;
    EXPECT_EQ(raw.err.find("Reading"), std::string::npos) << "refused before the chip is read";
}

TEST(CliOffset, OffsetsAndSizesThatCannotBeAreRefusedInOneLine) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("ok.hex", ihex(0, 0, {1, 2, 3}) + ":00000001FF\n");
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{"convert", "ok.hex", "h.bin", "--size", "0x40000000"},
         "quorvel-cli: --size 0x40000000: at most 16777216 bytes (16 MB) (`quorvel-cli --help`)"},
        {{"convert", "ok.hex", "h.bin", "--size", "0xFFFFFFFF"},
         "quorvel-cli: --size 0xFFFFFFFF: at most 16777216 bytes (16 MB) (`quorvel-cli --help`)"},
        {{"verify", "ok.hex", "--offset", "0xFFFFFF00"},
         "quorvel-cli: --offset 0xFFFFFF00: 32768 bytes from there go past 4 GiB"},
        {{"verify", "ok.hex", "--offset", "0x1G"},
         "quorvel-cli: --offset 0x1G: not an address (hex with 0x, or decimal, below 4 GiB) (`quorvel-cli --help`)"},
        {{"verify", "ok.hex", "--offset", "0x10", "--offset=0x20"},
         "quorvel-cli: --offset given twice (0x10 and 0x20): give it once (`quorvel-cli --help`)"},
        {{"blank", "--offset", "0x10"}, "quorvel-cli: --offset goes with read, write, verify, convert and hash (`quorvel-cli --help`)"},
        {{"read", "x.hex", "--overlap", "last"}, "quorvel-cli: --overlap goes with write, verify, convert and hash (`quorvel-cli --help`)"},
        {{"convert", "a.bin", "b.bin", "--split", "2", "--part", "0", "--part", "1"},
         "quorvel-cli: --part given twice (0 and 1): give it once (`quorvel-cli --help`)"},
        {{"convert", "a.bin", "b.bin", "--merge", "2", "--width", "1", "--part", "1", "--width", "2"},
         "quorvel-cli: --width given twice (1 and 2): give it once (`quorvel-cli --help`)"},
        {{"convert", "a.bin", "b.bin", "--merge", "2", "--merge", "4", "--part", "1"},
         "quorvel-cli: --merge given twice (2 and 4): give it once (`quorvel-cli --help`)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const CliResult r = cli.run(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(hasLine(r.err, c.line)) << r.err;
    }
}

TEST(CliOffset, OddSetSizesAreRefusedWithBothFigures) {
    // No settings and no chip: convert takes the sizes from the files.
    TempFolder folder;
    folder.write("c.bin", std::string(32769, '\x5A'));
    const CliResult merged =
        runProgram(QUORVEL_CLI, folder.path(), {"convert", "c.bin", "set.bin", "--merge", "2", "--part", "1", "--width", "2"});
    EXPECT_EQ(merged.status, 2);
    EXPECT_TRUE(hasLine(merged.err, "quorvel-cli: a set of 65538 bytes does not divide into 2 chips taking 2 bytes in "
                                    "turn: it must be a multiple of 4 (part 1 of 2 in 16-bit words); nothing "
                                    "written"))
        << merged.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("set.bin")));
    folder.write("set.bin", std::string(65538, '\x5A'));
    const CliResult split = runProgram(QUORVEL_CLI, folder.path(),
                                       {"convert", "set.bin", "lane.bin", "--split", "2", "--part", "0", "--width", "2"});
    EXPECT_EQ(split.status, 2);
    EXPECT_TRUE(hasLine(split.err, "quorvel-cli: a set of 65538 bytes does not divide into 2 chips taking 2 bytes in "
                                   "turn: it must be a multiple of 4 (part 0 of 2 in 16-bit words)"))
        << split.err;
    EXPECT_FALSE(std::filesystem::exists(folder.file("lane.bin")));
}

TEST(CliStreams, StandardInputAndOutputCarryTheImageAndNothingElse) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    const std::vector<std::uint8_t> image = patternImage(kChip, 12);
    cli.folder().write("image.bin", text(image));
    const std::string q = cliWord();

    // A pipe into write: the format from the contents (here Intel HEX at 0x8000).
    ASSERT_TRUE(image::saveImage(cli.path("at8000.hex"), image, image::ImageFormat::IntelHex, 0x8000).ok);
    const CliResult written = shell(cli, "cat at8000.hex | " + q + " --yes write - --offset 0x8000");
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(hasLine(written.err, "quorvel-cli: verified: the chip holds standard input")) << written.err;
    EXPECT_EQ(chipBytes(cli), text(image));

    // read -: stdout is the image byte for byte; progress and status go to stderr.
    const CliResult read = cli.run({"read", "-"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, text(image));
    EXPECT_TRUE(hasLine(read.err, "quorvel-cli: read 32768 bytes into standard output (raw)")) << read.err;
    const CliResult asSrec = cli.run({"-q", "read", "-", "--format", "srec"});
    ASSERT_EQ(asSrec.status, 0);
    const image::LoadResult srecBack = image::parseSRecord(asSrec.out, kChip, 0xFF);
    ASSERT_TRUE(srecBack.ok) << srecBack.error;
    EXPECT_EQ(text(srecBack.bytes), text(image));

    // verify - from a redirected file, and a chip that differs.
    EXPECT_EQ(shell(cli, q + " -q verify - <image.bin").status, 0);
    std::vector<std::uint8_t> other = image;
    other[5] ^= 0xFF;
    cli.folder().write("other.bin", text(other));
    const CliResult differs = shell(cli, q + " verify - <other.bin");
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.err.find("verify: the chip differs from standard input (1 bytes)"), std::string::npos)
        << differs.err;

    // convert through a pipe both ways, checked by srec_cat.
    const CliResult piped =
        shell(cli, "cat at8000.hex | " + q + " convert - - --offset 0x8000 --size 32768 --format srec >piped.s19");
    ASSERT_EQ(piped.status, 0) << piped.err;
    ASSERT_TRUE(srecCat({cli.path("piped.s19"), "-motorola", "-offset", "-0x8000", "-o", cli.path("piped.bin"),
                         "-binary"}));
    EXPECT_EQ(cli.folder().read("piped.bin"), text(image));
    const CliResult toRaw = cli.run({"-q", "convert", "at8000.hex", "-", "--offset", "0x8000", "--size", "32768"});
    ASSERT_EQ(toRaw.status, 0) << toRaw.err;
    EXPECT_EQ(toRaw.out, text(image));
    // A raw image is not poured onto a terminal; a text one may be.
    const CliResult terminal = shell(cli, "script -qec " + shellQuote(q + " read -") + " /dev/null");
    EXPECT_EQ(terminal.status, 2) << terminal.out;
    EXPECT_NE(terminal.out.find("quorvel-cli: standard output is a terminal: a raw image goes to a file or a pipe"),
              std::string::npos)
        << terminal.out;
    EXPECT_EQ(terminal.out.find("Reading"), std::string::npos) << "refused before the chip is read";
    const CliResult shown = shell(cli, "script -qec " + shellQuote(q + " -q read - --format ihex") + " /dev/null");
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find(":00000001FF"), std::string::npos);
    // No file named "-" is ever made.
    EXPECT_FALSE(std::filesystem::exists(cli.path("-")));
}

TEST(CliOverlap, LaterRecordsWinWhenAskedAndEachRangeIsTold) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    // optiboot's shape: the code runs into the version word a later record gives.
    const std::string file = ihex(0, 0x7FF0, std::vector<unsigned>(16, 0x11)) + ihex(0, 0x7FFE, {0x08, 0x04}) +
                             ":00000001FF\n";
    cli.folder().write("boot.hex", file);
    const CliResult refused = cli.run({"--yes", "write", "boot.hex"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(hasLine(refused.err, "quorvel-cli: boot.hex: line 2: address 0x7FFE already holds 0x11 from line 1; "
                                     "this record gives 0x08 (--overlap last keeps the later record's bytes)"))
        << refused.err;
    const CliResult written = cli.run({"-q", "--yes", "write", "boot.hex", "--overlap", "last"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(hasLine(written.err, "quorvel-cli: warning: line 2 gives 0x7FFE-0x7FFF other bytes than line 1; the "
                                     "later record's bytes are kept"))
        << written.err;
    const std::string chip = chipBytes(cli);
    EXPECT_EQ(chip.substr(0x7FFD), std::string("\x11\x08\x04", 3));
}

TEST(CliSizes, NoMemoryLimitMakesConvertAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit here";
#else
    CliFolder cli("27C256");
    ASSERT_EQ(cli.init().status, 0);
    ASSERT_TRUE(image::saveImage(cli.path("in.hex"), patternImage(64, 1), image::ImageFormat::IntelHex).ok);
    // From little memory up to enough for the 16 MB image
    // and its text: every run ends in one line and exit 2, or succeeds.
    for (int kilobytes = 40000; kilobytes <= 140000; kilobytes += 20000) {
        SCOPED_TRACE(kilobytes);
        const CliResult r = cli.run({"-q", "convert", "in.hex", "out.s28", "--size", "16777216"},
                                    "ulimit -v " + std::to_string(kilobytes) + " &&");
        if (r.status == 0) continue;
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("not enough memory"), std::string::npos) << r.err;
    }
#endif
}

}  // namespace
}  // namespace quorvel::testing
