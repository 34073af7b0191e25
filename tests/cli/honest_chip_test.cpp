// quorvel-cli never says "done" when the chip is not what was asked for: an
// empty socket, a chip that never erases, another part than the chosen one.
// Each case runs the real binary on the virtual board and expects its exit
// status and the one line that tells what happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <regex>
#include <sstream>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

struct HonestCase {
    const char* name;
    const char* part;        // init --virtual PART
    std::uint32_t size;      // its chip list row's, for image.bin
    bool emptySocket;        // [board] chip=none
    const char* boardLines;  // more [board] lines (faults)
    std::vector<std::string> arguments;
    int status;
    std::string line;  // the one message that tells the outcome (a failure: with its meaning under it)
    // The module of a board-row model (a row no shipped list fills), set up
    // by hand after init --virtual of a listed part; nullptr for a listed part.
    const char* boardRowModule = nullptr;
};

const std::string kNotConnected = "quorvel-cli: EEPROM not connected!";
const std::string kChipNotConnected = "quorvel-cli: Chip not connected!";
// The identifier check of a row with id= when the identifier reads all ones.
std::string noChipAnswers(const std::string& id, const std::string& part) {
    return "quorvel-cli: No chip answers in the socket: the ID reads " + id +
           " (the socket is empty, or it holds another part than " + part + ")";
}
std::string wrongChip(const std::string& command, const std::string& id, const std::string& part,
                      const std::string& expected) {
    return "quorvel-cli: " + command + ": Wrong chip: the ID reads " + id + ", " + part + " has " + expected +
           " (--ignore-id goes on)";
}

const HonestCase kCases[] = {
    // UV-EPROM: the 27C256 row has id=, so Write reads the identifier first.
    {"27C256 empty write", "27C256", 32768, true, "", {"--yes", "write", "image.bin"}, 1,
     noChipAnswers("00FF00FF", "27C256")},
    {"27C256 empty verify", "27C256", 32768, true, "", {"verify", "image.bin"}, 1, kNotConnected},
    {"27C256 empty read", "27C256", 32768, true, "", {"read", "out.bin"}, 1, kNotConnected},
    {"27C256 empty blank", "27C256", 32768, true, "", {"blank"}, 1, kNotConnected},
    {"W27E257 empty write", "W27E257", 32768, true, "", {"--yes", "write", "image.bin"}, 1, kNotConnected, "ERASEPROM"},
    {"W27E257 empty verify", "W27E257", 32768, true, "", {"verify", "image.bin"}, 1, kNotConnected, "ERASEPROM"},
    {"W27E257 empty read", "W27E257", 32768, true, "", {"read", "out.bin"}, 1, kNotConnected, "ERASEPROM"},
    {"W27E257 empty blank", "W27E257", 32768, true, "", {"blank"}, 1, kNotConnected, "ERASEPROM"},
    {"W27E257 empty erase", "W27E257", 32768, true, "", {"--yes", "erase"}, 1, kNotConnected, "ERASEPROM"},
    // Flash and 8051 parts: the module's own test, or the identifier of a row with id=.
    {"AT29C256 empty blank", "AT29C256", 32768, true, "", {"blank"}, 1, kChipNotConnected, "JEDECFLASH"},
    {"AT29C256 empty erase", "AT29C256", 32768, true, "", {"--yes", "erase"}, 1, kChipNotConnected, "JEDECFLASH"},
    {"Am29F040B empty blank", "Am29F040B", 524288, true, "", {"blank"}, 1, kChipNotConnected},
    {"Am29F040B empty erase", "Am29F040B", 524288, true, "", {"--yes", "erase"}, 1, noChipAnswers("00FF00FF", "Am29F040B")},
    {"Am29F040B empty erase, no insertion test", "Am29F040B", 524288, true, "", {"--yes", "--test-insertion", "off", "erase"}, 1,
     noChipAnswers("00FF00FF", "Am29F040B")},
    {"Am29F040B empty erase, --ignore-id", "Am29F040B", 524288, true, "", {"--yes", "--ignore-id", "erase"}, 1, kChipNotConnected},
    {"28F010 empty blank", "28F010", 131072, true, "", {"blank"}, 1, kChipNotConnected},
    {"28F010 empty erase", "28F010", 131072, true, "", {"--yes", "erase"}, 1, noChipAnswers("00FF00FF", "28F010")},
    {"Am28F010 empty erase", "Am28F010", 131072, true, "", {"--yes", "erase"}, 1, kChipNotConnected},
    {"AT89C51 empty blank", "AT89C51", 4096, true, "", {"blank"}, 1, kChipNotConnected},
    {"AT89C51 empty erase", "AT89C51", 4096, true, "", {"--yes", "erase"}, 1,
     noChipAnswers("00FFFFFF", "AT89C51")},
    {"AT89C55 empty erase", "AT89C55", 32768, true, "", {"--yes", "erase"}, 1, kChipNotConnected, "MCUPROG"},
    // A chip that never erases: every poll of the AMD group's limit (64,000,000;
    // a shorter one here) without the end of the erase.
    {"Am29F010B never erases", "Am29F010B", 131072, false, "noerase=1", {"--yes", "--set", "ErTime=2000000", "erase"}, 1,
     "quorvel-cli: Erase error: 10D\nquorvel-cli: Not erased at 01FFFF\nquorvel-cli: error 10D: the chip did not come out blank; it may be worn or "
     "protected; try another chip"},
    // Another part in the socket than the chosen one. The MX29F040 answers the
    // AMD identification with its own maker code.
    {"MX29F040 as Am29F040B erase", "MX29F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "erase"}, 1,
     wrongChip("erase", "00A400C2", "Am29F040B", "00A40001")},
    {"MX29F040 as Am29F040B write", "MX29F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "write", "image.bin"}, 1,
     wrongChip("write", "00A400C2", "Am29F040B", "00A40001")},
    // Lock is not offered for the Am29F040B: refused before the identifier is read.
    {"MX29F040 as Am29F040B lock", "MX29F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "lock"}, 2,
     "quorvel-cli: lock: Am29F040B has no lock that JEDECFLASH can set: its chip list row names none (no software lock sequence is confirmed from its datasheet)"},
    // The AT49F040 decodes A14-A0: at the Am29F040B's 555/2AA it gives its
    // blank array, as an empty socket would.
    {"AT49F040 as Am29F040B erase", "AT49F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "erase"}, 1,
     noChipAnswers("00FF00FF", "Am29F040B")},
    {"AT49F040 as Am29F040B write", "AT49F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "write", "image.bin"}, 1,
     noChipAnswers("00FF00FF", "Am29F040B")},
    // Lock is not offered for the Am29F040B: refused before the identifier is read.
    {"AT49F040 as Am29F040B lock", "AT49F040", 524288, false, "", {"--yes", "-c", "Am29F040B", "lock"}, 2,
     "quorvel-cli: lock: Am29F040B has no lock that JEDECFLASH can set: its chip list row names none (no software lock sequence is confirmed from its datasheet)"},
    // Going on on purpose: the Am29F040B also takes the Atmel command addresses.
    {"Am29F040B as AT49F040 erase, --ignore-id", "Am29F040B", 524288, false, "", {"--yes", "-c", "AT49F040", "--ignore-id", "erase"},
     0, "quorvel-cli: erase: done"},
    {"the right part", "Am29F040B", 524288, false, "", {"--yes", "erase"}, 0, "quorvel-cli: erase: done"},
};

void PrintTo(const HonestCase& c, std::ostream* os) { *os << c.name; }

// The lines of stderr that tell something: not the status and progress
// lines, not the line that tells what --yes confirmed.
std::vector<std::string> toldLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // Status lines ("Writing ...") and progress lines ("Writing: 10%").
    static const std::regex progress("quorvel-cli: ([A-Z][A-Za-z ]* \\.\\.\\.|[A-Z][A-Za-z ]*: [0-9]+%)");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("quorvel", 0) != 0 || std::regex_match(line, progress)) continue;
        if (line.size() > 13 && line.compare(line.size() - 13, 13, ": yes (--yes)") == 0) continue;
        lines.push_back(line);
    }
    return lines;
}

class HonestChip : public ::testing::TestWithParam<HonestCase> {};

TEST_P(HonestChip, TellsOnceWhatHappenedAndExitsWithItsStatus) {
    const HonestCase& c = GetParam();
    CliFolder cli(c.boardRowModule ? "27C256" : c.part, true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    if (c.boardRowModule) cli.useBoardRow(c.boardRowModule, c.part);
    std::string ini = cli.folder().read("quorvel.ini");
    const std::string board = "[board]\nchip=" + std::string(c.part);
    const std::size_t at = ini.find(board);
    ASSERT_NE(at, std::string::npos) << ini;
    ini.replace(at, board.size(), "[board]\nchip=" + std::string(c.emptySocket ? "none" : c.part) + "\n" + c.boardLines);
    cli.folder().write("quorvel.ini", ini);
    std::string image(c.size, '\xFF');  // one programmed byte
    image[0x10] = 0x00;
    cli.folder().write("image.bin", image);

    const CliResult r = cli.run(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(toldLines(r.err), toldLines(c.line + "\n")) << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err.find(": done"), std::string::npos) << r.err;
    }
    EXPECT_EQ(::access(cli.path("out.bin").c_str(), F_OK), -1) << "a failed read writes no file";
}

INSTANTIATE_TEST_SUITE_P(Cases, HonestChip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HonestCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace quorvel::testing
