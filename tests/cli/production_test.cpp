// Production runs, reads checked by repetition and hashes, end to end:
// quorvel-cli on the virtual board, whose [board] next= list is the chips
// the operator puts in, one per Enter typed on standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// quorvel-cli in folder with typed on its standard input.
CliResult runTyped(const std::string& folder, const std::vector<std::string>& arguments, const std::string& typed) {
    const std::string input = folder + "/.typed";
    {
        std::FILE* file = std::fopen(input.c_str(), "w");
        std::fputs(typed.c_str(), file);
        std::fclose(file);
    }
    const std::string out = folder + "/.out", err = folder + "/.err";
    std::string command = "cd " + shellQuote(folder) + " && env QUORVEL_CLI_VIRTUAL_CLOCK=1 " + shellQuote(QUORVEL_CLI);
    for (const std::string& argument : arguments) command += " " + shellQuote(argument);
    command += " <" + shellQuote(input) + " >" + shellQuote(out) + " 2>" + shellQuote(err);
    const int raw = std::system(command.c_str());
    CliResult result;
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    result.out = slurp(out);
    result.err = slurp(err);
    return result;
}

// The output of a shell command.
std::string shell(const std::string& command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
}

std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

void addBoardKey(CliFolder& cli, const std::string& line) {
    std::string ini = cli.folder().read("quorvel.ini");
    const std::size_t board = ini.find("[board]\n");
    ini.insert(board + 8, line + "\n");
    cli.folder().write("quorvel.ini", ini);
}

std::string storedChip(const CliFolder& cli) { return cli.folder().read("virtual-chips/27C256.bin"); }

// A value of one log line: "serial":3 -> "3", "result":"passed" -> "passed".
std::string field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return "<none>";
    std::size_t begin = at + name.size() + 3;
    if (line[begin] == '"') ++begin;
    const std::size_t end = line.find_first_of(",\"}", begin);
    return line.substr(begin, end - begin);
}

TEST(CliProduction, ThreeChipsOneStuckAreToldLoggedAndSummed) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    // The image needs a 0 at 0x20; the second chip's bit 0 there never programs.
    std::string image = pattern(32768, 1);
    image[0x20] = 0x00;
    cli.folder().write("image.bin", image);
    addBoardKey(cli, "next=27C256,27C256/stuck=20:01,27C256");
    const CliResult run = runTyped(cli.folder().path(),
                                   {"write", "image.bin", "--repeat", "--count", "3", "--serial", "0x7FF0:117",
                                    "--log", "run.log", "--yes"},
                                   "\n\n\n");
    EXPECT_EQ(run.status, 1) << run.err;  // one chip failed
    const std::vector<std::string> out = linesOf(run.out);
    ASSERT_EQ(out.size(), 4u) << run.out;
    EXPECT_TRUE(has(out[0], "chip 1: passed, serial 000117, CRC-32 ")) << out[0];
    EXPECT_TRUE(has(out[1], "chip 2: failed (write error 105), serial 000118")) << out[1];
    EXPECT_TRUE(has(out[2], "chip 3: passed, serial 000119")) << out[2];
    EXPECT_TRUE(has(out[3], "3 chips: 2 passed, 1 failed, ")) << out[3];
    EXPECT_TRUE(has(run.err, "the last chip failed; to go on, insert chip 3")) << run.err;

    const std::vector<std::string> log = linesOf(cli.folder().read("run.log"));
    ASSERT_EQ(log.size(), 3u);
    const std::string imageCrc = [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%08lX",
                      crc32(0L, reinterpret_cast<const Bytef*>(image.data()), uInt(image.size())));
        return std::string(text);
    }();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(field(log[i], "chip_number"), std::to_string(i + 1));
        EXPECT_EQ(field(log[i], "image"), cli.path("image.bin"));
        EXPECT_EQ(field(log[i], "image_crc32"), imageCrc);
        EXPECT_EQ(field(log[i], "module"), "UVEPROM");
        EXPECT_EQ(field(log[i], "chip"), "27C256");
        EXPECT_EQ(field(log[i], "serial"), std::to_string(117 + i));
        EXPECT_TRUE(has(out[i], "CRC-32 " + field(log[i], "written_crc32"))) << out[i];
    }
    EXPECT_EQ(field(log[0], "result"), "passed");
    EXPECT_EQ(field(log[1], "result"), "failed");
    EXPECT_EQ(field(log[1], "fail_address"), "00000020");
    EXPECT_EQ(field(log[1], "expected"), "00");
    EXPECT_EQ(field(log[1], "found"), "01");
    // The last chip in the socket holds the image with its own serial.
    std::string third = image;
    third[0x7FF0] = char(119);
    third[0x7FF1] = 0;
    EXPECT_EQ(storedChip(cli), third);
}

TEST(CliProduction, SerialsGoWhereTheirFormatPutsThem) {
    struct Case {
        std::string format;
        std::string bytes;  // at 0x100, for serial 1234
    };
    const Case cases[] = {
        {"le16", std::string("\xD2\x04", 2)}, {"be16", std::string("\x04\xD2", 2)},
        {"le32", std::string("\xD2\x04\x00\x00", 4)}, {"be32", std::string("\x00\x00\x04\xD2", 4)},
        {"bcd4", std::string("\x12\x34", 2)}, {"bcd8", std::string("\x00\x00\x12\x34", 4)},
        {"ascii:6", "001234"},
    };
    CliFolder cli("27C256", true);
    const std::string image = pattern(32768, 2);
    cli.folder().write("image.bin", image);
    for (const Case& c : cases) {
        std::remove(cli.path("run.log.serial").c_str());
        const CliResult run = runTyped(cli.folder().path(),
                                       {"write", "image.bin", "--repeat", "--count", "1", "--serial", "0x100:1234",
                                        "--serial-format", c.format, "--log", "run.log", "--yes"},
                                       "\n");
        ASSERT_EQ(run.status, 0) << c.format << run.err;
        std::string expected = image;
        expected.replace(0x100, c.bytes.size(), c.bytes);
        EXPECT_EQ(storedChip(cli), expected) << c.format;
    }
    const CliResult tooLarge = runTyped(cli.folder().path(),
                                        {"write", "image.bin", "--repeat", "--serial", "0x100:70000", "--log",
                                         "run.log", "--yes"}, "\n");
    EXPECT_EQ(tooLarge.status, 2);
    EXPECT_TRUE(has(tooLarge.err, "70000 does not fit le16")) << tooLarge.err;
}

TEST(CliProduction, ARunEndedAfterChipTwoResumesWithSerialThree) {
    CliFolder cli("27C256", true);
    cli.folder().write("image.bin", pattern(32768, 3));
    const std::vector<std::string> arguments{"write", "image.bin", "--repeat", "--serial", "0:1",
                                             "--serial-format", "be16", "--log", "run.log", "--yes"};
    const CliResult first = runTyped(cli.folder().path(), arguments, "\n\nq\n");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(has(first.out, "\n2 chips: 2 passed, 0 failed, ")) << first.out;
    const CliResult again = runTyped(cli.folder().path(), arguments, "\n");  // Ctrl-D after one chip
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(has(again.err, "serial numbers go on from 3")) << again.err;
    EXPECT_TRUE(has(again.out, "chip 1: passed, serial 000003")) << again.out;
    EXPECT_EQ(storedChip(cli).substr(0, 2), std::string("\x00\x03", 2));
    const std::vector<std::string> log = linesOf(cli.folder().read("run.log"));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(field(log[2], "serial"), "3");
}

// Boards in parallel: every board gets its chips, no serial is used twice.
void runOnBoards(unsigned boards) {
    TempFolder top;
    std::vector<std::unique_ptr<CliFolder>> folders;
    std::vector<std::string> arguments{"write", "image.bin", "--repeat", "--count", "3", "--serial", "0x10:1",
                                       "--log", "run.log", "--yes"};
    for (unsigned b = 0; b < boards; ++b) {
        folders.push_back(std::make_unique<CliFolder>("27C256", true));
        arguments.push_back("--board");
        arguments.push_back(folders.back()->path("quorvel.ini"));
    }
    top.write("image.bin", pattern(32768, 4));
    const CliResult run = runTyped(top.path(), arguments, "\n\n\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = linesOf(top.read("run.log"));
    ASSERT_EQ(log.size(), 3u * boards) << run.err;
    std::set<std::string> serials;
    std::map<std::string, unsigned> perBoard;
    for (const std::string& line : log) {
        EXPECT_TRUE(serials.insert(field(line, "serial")).second) << "serial used twice: " << line;
        EXPECT_EQ(field(line, "result"), "passed");
        ++perBoard[field(line, "board")];
    }
    EXPECT_EQ(serials.size(), 3u * boards);
    EXPECT_EQ(*serials.begin(), "1");
    EXPECT_EQ(top.read("run.log.serial"), "next " + std::to_string(3 * boards + 1) + "\n");
    ASSERT_EQ(perBoard.size(), boards);
    for (const auto& folder : folders) {
        EXPECT_EQ(perBoard[folder->path("quorvel.ini")], 3u);
        EXPECT_TRUE(has(run.out, folder->path("quorvel.ini") + ": 3 chips: 3 passed, 0 failed")) << run.out;
        // Each board's last chip holds its own number, which the log gave its board.
        const std::string chip = folder->folder().read("virtual-chips/27C256.bin");
        const std::string number = std::to_string(std::uint8_t(chip[0x10]) | std::uint8_t(chip[0x11]) << 8);
        bool logged = false;
        for (const std::string& line : log)
            logged = logged || (field(line, "board") == folder->path("quorvel.ini") && field(line, "serial") == number &&
                                field(line, "chip_number") == "3");
        EXPECT_TRUE(logged) << "serial " << number;
    }
}

TEST(CliProduction, TwoBoardsShareTheLogAndTheCounter) { runOnBoards(2); }
TEST(CliProduction, FourBoardsShareTheLogAndTheCounter) { runOnBoards(4); }

TEST(CliProduction, OptionsGoWhereTheyBelong) {
    CliFolder cli("27C256", true);
    cli.folder().write("image.bin", pattern(32768, 5));
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"write", "image.bin", "--count", "3"}, "--count goes with write --repeat"},
        {{"read", "x.bin", "--repeat"}, "--repeat goes with write"},
        {{"write", "image.bin", "--repeat", "--serial", "0:1"}, "--serial needs --log FILE"},
        {{"write", "image.bin", "--repeat", "--serial", "0:1", "--log", "l", "--serial-format", "le24"},
         "--serial-format le24: use le16"},
        {{"write", "image.bin", "--repeat", "--serial", "zz", "--log", "l"}, "--serial zz: use ADDR:START[:STEP]"},
        {{"write", "image.bin", "--passes", "2"}, "--passes goes with read"},
        {{"read", "x.bin", "--passes", "0"}, "--passes 0: not a number of reads"},
        {{"write", "-", "--repeat"}, "give the image as a file"},
        {{"write", "image.bin", "--repeat", "--board", "a.ini", "--ini", "b.ini", "--yes"},
         "--board names each board's settings file"},
    };
    for (const Case& c : cases) {
        const CliResult result = runTyped(cli.folder().path(), c.arguments, "");
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_TRUE(has(result.err, c.error)) << result.err;
    }
}

// Ctrl-C while the run waits for the next chip: the run ends with its
// summary, the board powered down, and exit status 130.
TEST(CliProduction, AStopSignalAtThePromptEndsTheRunWithItsSummary) {
    CliFolder cli("27C256", true);
    cli.folder().write("image.bin", pattern(32768, 8));
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string out = cli.path(".out"), err = cli.path(".err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cli.folder().path().c_str()) != 0) ::_exit(127);
        ::setenv("QUORVEL_CLI_VIRTUAL_CLOCK", "1", 1);
        ::dup2(input[0], 0);
        ::close(input[1]);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        ::execl(QUORVEL_CLI, QUORVEL_CLI, "write", "image.bin", "--repeat", "--log", "run.log", "--yes", nullptr);
        ::_exit(127);
    }
    ::close(input[0]);
    // One chip, then the run waits for the second: the log line of chip 1
    // is written only after its result, so its presence says we are there.
    ASSERT_EQ(::write(input[1], "\n", 1), 1);
    for (int i = 0; i < 100000 && linesOf(cli.folder().read("run.log")).size() < 1; ++i) ::usleep(1000);
    for (int i = 0; i < 100000 && !has(cli.folder().read(".err"), "insert chip 2"); ++i) ::usleep(1000);
    ASSERT_TRUE(has(cli.folder().read(".err"), "insert chip 2")) << cli.folder().read(".err");
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(input[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::string printed = cli.folder().read(".out");
    EXPECT_TRUE(has(printed, "chip 1: passed")) << printed;
    EXPECT_TRUE(has(printed, "\n1 chip: 1 passed, 0 failed, ")) << printed;
    EXPECT_EQ(linesOf(cli.folder().read("run.log")).size(), 1u);
}

TEST(CliReadPasses, AStableChipReadsTheSameAndAnUnstableBitFailsTheRead) {
    CliFolder cli("27C256", true);
    const std::string image = pattern(32768, 6);
    cli.folder().write("image.bin", image);
    ASSERT_EQ(cli.run({"write", "image.bin", "--yes"}).status, 0);
    const CliResult stable = cli.run({"read", "stable.bin", "--passes", "3"});
    EXPECT_EQ(stable.status, 0) << stable.err;
    EXPECT_TRUE(has(stable.err, "read 3 times: every pass the same"));
    EXPECT_EQ(cli.folder().read("stable.bin"), image);

    addBoardKey(cli, "unstable=1234:10,7FFF:81");
    const CliResult shaky = cli.run({"read", "shaky.bin", "--passes", "3"});
    EXPECT_EQ(shaky.status, 1);
    EXPECT_TRUE(has(shaky.err, "read: 2 bytes read differently in 3 passes")) << shaky.err;
    char line[96];
    const auto at = [&](std::uint32_t address, unsigned mask) {
        const unsigned byte = std::uint8_t(image[address]);
        std::snprintf(line, sizeof line, "  %08X: bits %02X differ (read %02X %02X %02X)", address, mask, byte,
                      byte ^ mask, byte);
        return std::string(line);
    };
    EXPECT_TRUE(hasLine(shaky.out, at(0x1234, 0x10))) << shaky.out;
    EXPECT_TRUE(hasLine(shaky.out, at(0x7FFF, 0x81))) << shaky.out;
    EXPECT_NE(::access(cli.path("shaky.bin").c_str(), F_OK), 0) << "an unstable read saved nothing";
    // One pass cannot tell.
    EXPECT_EQ(cli.run({"read", "once.bin"}).status, 0);
}

// The hashes quorvel-cli prints are those of sha1sum, sha256sum, md5sum and
// zlib's crc32 of the same bytes: of a file, of a ROM set's part, of a read.
TEST(CliHashes, AreThoseOfTheCommonToolsForFilesPartsAndReads) {
    CliFolder cli("27C256", true);
    const std::string image = pattern(32768, 7);
    cli.folder().write("image.bin", image);
    std::string set(65536, '\0');
    for (std::size_t i = 0; i < set.size(); ++i) set[i] = char(i * 13 + (i >> 7));
    cli.folder().write("set.bin", set);
    std::string odd;
    for (std::size_t i = 1; i < set.size(); i += 2) odd += set[i];
    cli.folder().write("odd.bin", odd);

    const auto expected = [&](const std::string& file) {
        const std::string path = cli.path(file);
        const std::string bytes = cli.folder().read(file);
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lX", crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        const auto digest = [&](const std::string& tool) {
            const std::string printed = shell(tool + " " + shellQuote(path));
            return printed.substr(0, printed.find(' '));
        };
        return std::string("CRC-32 ") + crc + "  SHA-1 " + digest("sha1sum") + "  MD5 " + digest("md5sum") +
               "  SHA-256 " + digest("sha256sum");
    };
    const CliResult file = cli.run({"hash", "image.bin", "--hash"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, expected("image.bin") + "\n");
    const CliResult part = cli.run({"hash", "set.bin", "--split", "2", "--part", "1", "--hash"});
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(part.out, expected("odd.bin") + "\n");
    const CliResult offset = cli.run({"hash", "set.bin", "--offset", "0x8000", "--size", "32768"});
    cli.folder().write("upper.bin", set.substr(0x8000));
    const std::string upper = expected("upper.bin");
    EXPECT_EQ(offset.out, upper.substr(0, upper.find("  MD5")) + "\n") << offset.err;

    ASSERT_EQ(cli.run({"write", "image.bin", "--yes"}).status, 0);
    const std::string both = expected("image.bin");
    const std::string plain = both.substr(0, both.find("  MD5"));
    const CliResult read = cli.run({"read", "back.bin"});
    EXPECT_TRUE(hasLine(read.err, "quorvel-cli: " + plain)) << read.err;
    const CliResult verify = cli.run({"verify", "image.bin", "--hash"});
    EXPECT_TRUE(hasLine(verify.err, "quorvel-cli: " + both)) << verify.err;
}

}  // namespace
}  // namespace quorvel::testing
