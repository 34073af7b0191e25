// quorvel-cli changes no chip before it knows the image fits, and none the
// user did not confirm: the check before the first pulse, write --erase,
// and the question before write, erase and lock, answered on a terminal
// (a pseudo-terminal here), by --yes, or not at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string bytes(std::size_t size, char value) { return std::string(size, value); }

// The virtual chip as the board stores it between runs.
std::string store(const CliFolder& cli, const std::string& part) {
    return cli.folder().read("virtual-chips/" + part + ".bin");
}

// Whether the stored chip's array holds expected (a chip never stored is
// blank; a flash part stores its state after the array); says where it
// differs, not the whole chip.
::testing::AssertionResult chipHolds(const CliFolder& cli, const std::string& part, const std::string& expected) {
    std::string chip = store(cli, part);
    if (chip.empty()) chip = std::string(expected.size(), '\xFF');
    if (chip.size() > expected.size()) chip.resize(expected.size());
    if (chip == expected) return ::testing::AssertionSuccess();
    if (chip.size() != expected.size())
        return ::testing::AssertionFailure() << "the chip holds " << chip.size() << " bytes, not " << expected.size();
    std::size_t at = 0;
    while (chip[at] == expected[at]) ++at;
    char text[96];
    std::snprintf(text, sizeof text, "first difference at %zX: %02X, not %02X", at, unsigned(std::uint8_t(chip[at])),
                  unsigned(std::uint8_t(expected[at])));
    return ::testing::AssertionFailure() << text;
}

// quorvel-cli on a pseudo-terminal (standard input and error a terminal):
// typed is sent once the question's prompt is shown. Returns the exit
// status and everything the terminal showed.
CliResult runOnTerminal(const CliFolder& cli, const std::vector<std::string>& arguments, const std::string& typed) {
    CliResult result;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return result;
    if (pid == 0) {
        if (::chdir(cli.folder().path().c_str()) != 0) ::_exit(127);
        ::setenv("QUORVEL_CLI_VIRTUAL_CLOCK", "1", 1);
        std::vector<char*> argv{const_cast<char*>(QUORVEL_CLI)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(QUORVEL_CLI, argv.data());
        ::_exit(127);
    }
    bool sent = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;  // a hang fails the test below
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        result.err.append(buffer, std::size_t(n));
        if (!sent && has(result.err, "[y/N]? ")) {
            sent = true;
            if (::write(master, typed.data(), typed.size()) != ssize_t(typed.size())) break;
        }
    }
    ::close(master);
    int status = 0;
    // A hung run fails the test instead of hanging it.
    int waited = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (++waited == 2000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(CliWriteCheck, AChipThatCannotTakeTheImageChangesNoByte) {
    struct Case {
        const char* part;
        std::size_t size;
        const char* module;
        std::string hint;  // what the line says to do
    };
    const Case cases[] = {
        {"27C256", 32768, "UVEPROM", "UV light erases it: `quorvel-cli uv-erase` does that on the virtual board"},
        {"Am29F010B", 131072, "JEDECFLASH", "`quorvel-cli -c Am29F010B --erase write "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        CliFolder cli(c.part, true);
        ASSERT_EQ(cli.init().status, 0) << cli.init().err;
        cli.folder().write("a.bin", bytes(c.size, '\x41'));
        ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
        const std::string before = store(cli, c.part);
        ASSERT_TRUE(chipHolds(cli, c.part, bytes(c.size, '\x41')));

        std::string b = bytes(c.size, '\x41');
        b[0x100] = '\x0F';  // needs bits that 41 has at 0
        b[0x101] = '\x43';
        b[0x102] = '\x01';  // programmable: must not be programmed either
        cli.folder().write("b.bin", b);
        const CliResult r = cli.run({"-c", c.part, "--yes", "write", "b.bin"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, "quorvel-cli: write: the chip cannot take " + cli.path("b.bin") +
                                   ": 2 bytes need a bit turned from 0 to 1, the first at 00000100 (the chip holds 41, "
                                   "the image 0F); nothing written. " + c.hint))
            << r.err;
        EXPECT_FALSE(has(r.err, "Writing ...")) << r.err;
        EXPECT_TRUE(chipHolds(cli, c.part, before)) << "no byte changed";
    }
}

TEST(CliWriteCheck, EraseFirstOnAFlashPart) {
    CliFolder cli("Am29F010B", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("b1.bin", bytes(131072, '\xB1'));
    cli.folder().write("04.bin", bytes(131072, '\x04'));
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "b1.bin"}).status, 0);
    CliResult r = cli.run({"--yes", "--erase", "write", "04.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: Are you sure ? Write " + cli.path("04.bin") +
                               " to the Am29F010B, erasing it first if it cannot take the image as it is: yes (--yes)\n"))
        << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: Erasing ...\n")) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: wrote " + cli.path("04.bin") + " (erased first)\n")) << r.err;
    EXPECT_TRUE(has(r.err, "verified: the chip holds")) << r.err;
    EXPECT_TRUE(chipHolds(cli, "Am29F010B", bytes(131072, '\x04')));

    // --erase where the image fits: no erase.
    cli.folder().write("00.bin", bytes(131072, '\0'));
    r = cli.run({"--yes", "--erase", "write", "00.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "Erasing ...")) << r.err;
    EXPECT_TRUE(chipHolds(cli, "Am29F010B", bytes(131072, '\0')));

    // A UV-EPROM has no electrical erase; --erase goes with write only.
    CliFolder uv("27C256", true);
    ASSERT_EQ(uv.init().status, 0);
    uv.folder().write("a.bin", bytes(32768, 'A'));
    r = uv.run({"--yes", "--erase", "write", "a.bin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "quorvel-cli: --erase: UVEPROM cannot erase the 27C256 (UV light erases it: "
                           "`quorvel-cli uv-erase` does that on the virtual board)\n"))
        << r.err;
    r = uv.run({"--erase", "blank"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, "--erase goes with write")) << r.err;
}

TEST(CliWriteCheck, BytesTheChipHoldsAreToldAndAnImageItHoldsIsNotWrittenAgain) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("a.bin", bytes(32768, '\x41'));
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);

    std::string c = bytes(32768, '\x41');
    for (std::size_t a = 0; a < 100; ++a) c[0x2000 + a] = '\x40';
    cli.folder().write("c.bin", c);
    CliResult r = cli.run({"--yes", "write", "c.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: the chip already holds 32,668 of 32,768 bytes\n")) << r.err;
    EXPECT_TRUE(has(r.err, "verified: the chip holds")) << r.err;
    EXPECT_TRUE(chipHolds(cli, "27C256", c));

    r = cli.run({"--yes", "write", "c.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: write: the chip already holds " + cli.path("c.bin") + "; nothing written\n"))
        << r.err;
    EXPECT_FALSE(has(r.err, "Writing ...")) << r.err;
    r = cli.run({"-q", "--yes", "write", "c.bin"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Erase and lock ask as write does: without an answer nothing is done. Lock
// on a part whose row names a lock, so that it comes as far as the question.
TEST(CliWriteCheck, EraseAndLockAreRefusedWithoutAnAnswer) {
    struct Case {
        std::string command, part;
        std::size_t size;
    };
    for (const Case& c : {Case{"erase", "Am29F010B", 131072}, Case{"lock", "AT89C51", 4096}}) {
        SCOPED_TRACE(c.command);
        CliFolder cli(c.part, true);
        ASSERT_EQ(cli.init().status, 0);
        cli.folder().write("a.bin", bytes(c.size, 'A'));
        ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
        const std::string programmed = store(cli, c.part);
        ASSERT_TRUE(chipHolds(cli, c.part, bytes(c.size, 'A')));
        const std::string settings = cli.folder().read("quorvel.ini");
        const std::string question = (c.command == "erase" ? "Erase the " : "Lock the ") + c.part;
        // No terminal, no --yes.
        CliResult r = cli.run({c.command});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, "quorvel-cli: Are you sure ?\nquorvel-cli: " + question + "\n")) << r.err;
        EXPECT_TRUE(has(r.err, "quorvel-cli: " + c.command +
                                   ": not confirmed, the chip is left as it is (--yes answers yes)\n"))
            << r.err;
        EXPECT_EQ(store(cli, c.part), programmed); // array and lock state
        // On a terminal: n, and Enter alone.
        for (const std::string typed : {"n\n", "\n"}) {
            r = runOnTerminal(cli, {c.command}, typed);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(has(r.err, question)) << r.err;
            EXPECT_TRUE(has(r.err, "not confirmed")) << r.err;
            EXPECT_EQ(store(cli, c.part), programmed);
        }
        EXPECT_EQ(cli.folder().read("quorvel.ini"), settings);
    }

    CliFolder cli("Am29F010B", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("a.bin", bytes(131072, 'A'));
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
    // y on the terminal erases; --yes says in one line what it confirmed.
    CliResult r = runOnTerminal(cli, {"erase"}, "y\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(chipHolds(cli, "Am29F010B", bytes(131072, '\xFF')));
    ASSERT_EQ(cli.run({"-q", "--yes", "write", "a.bin"}).status, 0);
    r = cli.run({"--yes", "erase"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: Are you sure ? Erase the Am29F010B: yes (--yes)\n")) << r.err;
    EXPECT_FALSE(has(r.err, "quorvel-cli: Are you sure ?\n")) << r.err;
    EXPECT_TRUE(chipHolds(cli, "Am29F010B", bytes(131072, '\xFF')));
}

// The write question on a terminal names the file and the chip; Enter is no.
TEST(CliWriteCheck, TheWriteQuestionOnATerminal) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0);
    cli.folder().write("a.bin", bytes(32768, 'A'));
    CliResult r = runOnTerminal(cli, {"write", "a.bin"}, "\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: Write " + cli.path("a.bin") + " to the 27C256")) << r.err;
    EXPECT_TRUE(has(r.err, "quorvel-cli: [y/N]? ")) << r.err;
    EXPECT_TRUE(has(r.err, "write: not confirmed")) << r.err;
    EXPECT_TRUE(chipHolds(cli, "27C256", bytes(32768, '\xFF')));
    r = runOnTerminal(cli, {"write", "a.bin"}, "y\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(chipHolds(cli, "27C256", bytes(32768, 'A')));
}

}  // namespace
}  // namespace quorvel::testing
