// The board is safe from the outside: a stop signal during a write powers it
// down and saves the virtual chip before the process ends with 128 + N; one
// process at a time works on a board; a damaged plug-in is refused with a
// message. The real quorvel-cli over the virtual board, synchronised on its
// progress lines through a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "quorvel/platform/process_lock.h"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// quorvel-cli started with its stderr on a pipe that the test reads line by line.
class Running {
public:
    Running(const CliFolder& cli, const std::vector<std::string>& arguments) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            if (::chdir(cli.folder().path().c_str()) != 0) ::_exit(127);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(fds[1], 2);
            std::vector<char*> argv{const_cast<char*>(QUORVEL_CLI)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(QUORVEL_CLI, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_err = ::fdopen(fds[0], "r");
    }
    ~Running() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        if (m_err) std::fclose(m_err);
    }
    pid_t pid() const { return m_pid; }
    // Reads stderr up to a line that holds text; false at the end of output.
    bool waitForLine(const std::string& text) {
        char line[1024];
        while (std::fgets(line, sizeof line, m_err)) {
            m_said += line;
            if (std::string(line).find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The rest of stderr, then the exit status (-1 when a signal ended it).
    int finish() {
        char line[1024];
        while (m_err && std::fgets(line, sizeof line, m_err)) m_said += line;
        int raw = 0;
        ::waitpid(m_pid, &raw, 0);
        m_pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    const std::string& said() const { return m_said; }

private:
    pid_t m_pid = -1;
    std::FILE* m_err = nullptr;
    std::string m_said;
};

// A virtual 27C256 whose board records its supplies in power.txt; on the
// real clock, so that a write lasts long enough to be stopped halfway.
struct BoardFolder {
    CliFolder cli{"27C256"};
    BoardFolder() {
        std::string ini = cli.folder().read("quorvel.ini");
        ini.replace(ini.find("[board]\n"), 8, "[board]\npower=power.txt\n");
        cli.folder().write("quorvel.ini", ini);
        cli.folder().write("zero.bin", std::string(32768, '\0'));
    }
    std::string power() const { return cli.folder().read("power.txt"); }
    std::string store() const { return cli.folder().read("virtual-chips/27C256.bin"); }
};

TEST(CliBoardGuard, EachStopSignalDuringAWritePowersDownSavesTheChipAndExitsWith128PlusIt) {
    struct Case {
        int signal;
        int second;  // sent once the cancel is told, while the run winds down; 0 none
        const char* name;
    };
    const Case cases[] = {{SIGINT, 0, "INT"},
                          {SIGTERM, 0, "TERM"},
                          {SIGHUP, 0, "HUP"},
                          {SIGQUIT, 0, "QUIT"},
                          {SIGINT, SIGINT, "INT twice"},
                          {SIGTERM, SIGINT, "TERM then INT"}};
    for (const auto& [signal, second, name] : cases) {
        SCOPED_TRACE(name);
        BoardFolder board;
        ASSERT_EQ(board.cli.init().status, 0) << board.cli.init().err;
        Running write(board.cli, {"--yes", "--no-verify", "write", "zero.bin"});
        ASSERT_TRUE(write.waitForLine("Writing: 10%")) << write.said();
        EXPECT_EQ(board.power(), "on\n");  // halfway: the supplies are on
        ::kill(write.pid(), signal);
        if (second) {
            // After the first was taken: two pending at once come lowest first.
            ASSERT_TRUE(write.waitForLine("write: cancelled at")) << write.said();
            ::kill(write.pid(), second);
        }
        const int status = write.finish();
        EXPECT_EQ(status, 128 + signal) << write.said();
        EXPECT_EQ(board.power(), "off\n") << "the supplies stayed on";

        std::smatch m;
        const std::string said = write.said();
        ASSERT_TRUE(std::regex_search(said, m, std::regex("\nquorvel-cli: write: cancelled at ([0-9]+)% \\(0x([0-9A-F]+)\\)\n")))
            << said;
        const unsigned percent = unsigned(std::stoul(m[1]));
        const unsigned address = unsigned(std::stoul(m[2], nullptr, 16));
        EXPECT_GE(percent, 10u);
        EXPECT_LT(percent, 100u);
        EXPECT_EQ(percent, address * 100 / 32768);
        EXPECT_EQ(said.find("wrote"), std::string::npos) << said;

        // Saved as far as it got: the bytes before the cancel are programmed.
        const std::string chip = board.store();
        ASSERT_EQ(chip.size(), 32768u);
        EXPECT_EQ(chip.substr(0, address), std::string(address, '\0'));
        EXPECT_EQ(chip.back(), '\xFF') << "the write went on after the cancel";
    }
}

TEST(CliBoardGuard, ASecondProcessIsRefusedNamingTheHolder) {
    BoardFolder board;
    ASSERT_EQ(board.cli.init().status, 0) << board.cli.init().err;
    board.cli.folder().write("zero.bin", std::string(32768, '\0'));
    Running write(board.cli, {"--yes", "--no-verify", "write", "zero.bin"});
    ASSERT_TRUE(write.waitForLine("Writing: 10%")) << write.said();

    const CliResult erase = board.cli.run({"--yes", "id"});
    EXPECT_EQ(erase.status, 2) << erase.err;
    EXPECT_EQ(erase.err, "quorvel-cli: the board is busy: quorvel-cli write (process " + std::to_string(write.pid()) +
                             ") is using it (--wait waits for it)\n");
    EXPECT_EQ(erase.out, "");

    ::kill(write.pid(), SIGINT);
    EXPECT_EQ(write.finish(), 130) << write.said();
    EXPECT_EQ(board.power(), "off\n");
    // Free again once the holder has gone.
    const CliResult after = board.cli.run({"id"});
    EXPECT_EQ(after.status, 0) << after.err;
}

TEST(CliBoardGuard, WaitWaitsForTheHolderAndASignalWhileWaitingEndsIt) {
    BoardFolder board;
    ASSERT_EQ(board.cli.init().status, 0) << board.cli.init().err;
    const platform::LockPlace place = platform::folderLockPlace(board.cli.path("virtual-chips"), "board.lock");
    platform::ProcessLock holder;
    ASSERT_EQ(holder.take(place, "quorvel write"), platform::ProcessLock::Status::Held) << holder.error();
    const std::string busy =
        "quorvel-cli: the board is busy: quorvel write (process " + std::to_string(::getpid()) + ") is using it";

    const CliResult refused = board.cli.run({"blank"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, busy + " (--wait waits for it)\n");
    const CliResult doctor = board.cli.run({"doctor"});
    EXPECT_EQ(doctor.status, 2);
    EXPECT_TRUE(hasLine(doctor.out, "NOTE  Board: not checked")) << doctor.out;
    EXPECT_TRUE(hasLine(doctor.out, "      the board is busy: quorvel write (process " +
                                        std::to_string(::getpid()) + ") is using it"))
        << doctor.out;
    EXPECT_TRUE(hasLine(doctor.out, "      run `quorvel-cli doctor` again when it has finished")) << doctor.out;
    EXPECT_FALSE(fs::exists(board.cli.path("power.txt"))) << "the board was touched";

    {
        Running waiting(board.cli, {"--wait", "blank"});
        ASSERT_TRUE(waiting.waitForLine("waiting for it")) << waiting.said();
        EXPECT_EQ(waiting.said(), busy + "; waiting for it\n");
        ::kill(waiting.pid(), SIGTERM);
        EXPECT_EQ(waiting.finish(), 128 + SIGTERM) << waiting.said();
        EXPECT_FALSE(fs::exists(board.cli.path("power.txt")));
    }

    Running waiting(board.cli, {"--wait", "blank"});
    ASSERT_TRUE(waiting.waitForLine("waiting for it")) << waiting.said();
    holder.release();
    EXPECT_EQ(waiting.finish(), 0) << waiting.said();
    EXPECT_NE(waiting.said().find("the chip is blank"), std::string::npos) << waiting.said();
    EXPECT_EQ(board.power(), "off\n");
}

TEST(CliBoardGuard, ACutShortModuleOrDriverIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* iniKey;      // the key whose file is damaged
        const char* file;        // within its folder
        std::vector<std::string> command;
        int status;
        const char* expected;    // the start of the line that says it
    };
    const Case cases[] = {
        {"module, id", "moduledir=", "/uveprom.so", {"id"}, 2, "quorvel-cli: Can't load module: UVEPROM"},
        {"module, doctor", "moduledir=", "/uveprom.so", {"doctor"}, 1, "FAIL  Can't load module: UVEPROM\n      "},
        {"driver, id", "driver=", "", {"id"}, 2, "quorvel-cli: Can't load driver: "},
        {"driver, doctor", "driver=", "", {"doctor"}, 1, "FAIL  Can't load driver: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder cli("27C256", true);
        ASSERT_EQ(cli.init().status, 0) << cli.init().err;
        std::string ini = cli.folder().read("quorvel.ini");
        const std::size_t at = ini.find(std::string("\n") + c.iniKey) + 1 + std::strlen(c.iniKey);
        const std::string original = ini.substr(at, ini.find('\n', at) - at);
        // A copy of the plug-in folder, with the one file cut as head -c 3000 cuts it.
        const fs::path from = std::string(c.file).empty() ? fs::path(original).parent_path() : fs::path(original);
        const fs::path copy = cli.path("plugins");
        fs::copy(from, copy, fs::copy_options::recursive);
        const fs::path damaged =
            std::string(c.file).empty() ? copy / fs::path(original).filename() : copy / fs::path(c.file).relative_path();
        fs::resize_file(damaged, 3000);
        ini.replace(at, original.size(), std::string(c.file).empty() ? damaged.string() : copy.string());
        cli.folder().write("quorvel.ini", ini);

        const CliResult r = cli.run(c.command);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::string text = r.out + r.err;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        // Doctor's lines are wrapped to the terminal's width: compare words.
        std::string words = text;
        for (std::size_t at; (at = words.find("\n      ")) != std::string::npos;) words.replace(at, 7, " ");
        EXPECT_NE(words.find(damaged.string() + ": the file is cut short: loadable segment"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace quorvel::testing
