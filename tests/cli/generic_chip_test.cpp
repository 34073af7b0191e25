// Generic rows and the names of earlier chip lists, end to end: a generic row
// writes any listed maker's part of its size, goes on with one note for an
// identifier no row has, says at selection what it does not program; a
// maker's programming Vcc above the board's is told once; every former name
// resolves from -c, from lastchip and in init --virtual, or says why not.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli_runner.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/host/chip_names.h"

namespace quorvel::testing {
namespace {

// The lines quorvel-cli tells on stderr that are neither status nor progress.
std::vector<std::string> notesOf(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("quorvel-cli: ", 0) != 0) continue;
        if (line.find(" ...") != std::string::npos || line.find("%") != std::string::npos) continue;
        lines.push_back(line.substr(13));
    }
    return lines;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

std::string image(std::uint32_t size) {
    std::string bytes(size, '\xFF');
    for (std::uint32_t a = 0; a < size; a += 97) bytes[a] = char(a * 7 + 3);
    return bytes;
}

std::string iniValue(const std::string& ini, const std::string& key) {
    const std::size_t at = ini.find("\n" + key) + 1 + key.size();
    return ini.substr(at, ini.find('\n', at) - at);
}

struct GenericCase {
    const char* generic;
    const char* part;  // in the socket
    std::uint32_t size;
};

// At 32 KB only ST's and Atmel's parts are confirmed; at 128 KB ST's and
// Atmel's with AMD's figures known but not its identifier.
const GenericCase kMakers[] = {
    {"27C256", "M27C256B", 32768}, {"27C256", "AT27C256R", 32768}, {"27C512", "M27C512", 65536},
    {"27C512", "AT27C512R", 65536}, {"27C010", "M27C1001", 131072}, {"27C010", "AT27C010", 131072},
    {"27C080", "M27C801", 1048576},
};

class GenericRow : public ::testing::TestWithParam<GenericCase> {};

TEST_P(GenericRow, WritesAnyListedMakersPartOfItsSize) {
    const GenericCase& c = GetParam();
    CliFolder cli(c.part, true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("fw.bin", image(c.size));
    const CliResult w = cli.run({"-c", c.generic, "--yes", "write", "fw.bin"});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.err.find("Wrong chip"), std::string::npos) << w.err;
    EXPECT_EQ(w.err.find("no listed part"), std::string::npos) << "a listed maker's code is no unknown code";
    // The maker's own row reads back what the generic row wrote.
    const CliResult v = cli.run({"-c", c.part, "verify", "fw.bin"});
    EXPECT_EQ(v.status, 0) << v.err;
}

INSTANTIATE_TEST_SUITE_P(Makers, GenericRow, ::testing::ValuesIn(kMakers),
                         [](const auto& info) { return std::string(info.param.generic) + "_" + info.param.part; });

TEST(GenericRowNotes, AnUnknownIdentifierGoesOnWithOneNoteNamingIt) {
    // The 27C64 family model's code is on no row of the list.
    CliFolder cli("27C64", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("fw.bin", image(8192));
    const CliResult w = cli.run({"-c", "27C64", "--yes", "write", "fw.bin"});
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(count(notesOf(w.err), "the ID reads 00070089, a code no listed part has: going on as a 27C64 (8 KB)"),
              1u)
        << w.err;
    EXPECT_EQ(cli.run({"-c", "27C64", "verify", "fw.bin"}).status, 0);
}

TEST(GenericRowNotes, AnotherSizesPartIsAnotherChip) {
    CliFolder cli("M27C512", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("fw.bin", image(32768));
    const CliResult w = cli.run({"-c", "27C256", "--yes", "write", "fw.bin"});
    EXPECT_EQ(w.status, 1) << w.err;
    EXPECT_TRUE(hasLine(w.err, "quorvel-cli: write: Wrong chip: the ID reads 003D0020, M27C512's (64 KB), and 27C256 "
                               "takes a 32 KB part (--ignore-id goes on)"))
        << w.err;
}

TEST(GenericRowNotes, AnNmosNameSaysOnceThatItsHighVoltagePartsAreNotProgrammed) {
    // The virtual 2764 is an NMOS part at 21 V: the generic row's 12.5 V
    // leaves it as it was, as the note says.
    CliFolder cli("2764", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    cli.folder().write("fw.bin", image(8192));
    const CliResult w = cli.run({"-c", "2764", "--yes", "write", "fw.bin"});
    EXPECT_EQ(w.status, 1) << w.err;
    EXPECT_EQ(count(notesOf(w.err), "2764: programs at Vpp 12.5 V only; 21 V and 25 V NMOS parts are not programmed by "
                                    "this row"),
              1u)
        << w.err;
}

TEST(GenericRowNotes, TheMakersProgrammingVccIsToldOnceForEachAtmelRow) {
    for (const char* part : {"AT27C256R", "AT27C512R", "AT27C010"}) {
        SCOPED_TRACE(part);
        CliFolder cli(part, true);
        ASSERT_EQ(cli.init().status, 0) << cli.init().err;
        const std::uint32_t size = std::string(part) == "AT27C256R" ? 32768 : std::string(part) == "AT27C512R" ? 65536
                                                                                                             : 131072;
        cli.folder().write("fw.bin", image(size));
        const std::string note =
            std::string(part) + ": the maker specifies 6.5 V Vcc for programming; the board gives 6.0 V";
        const CliResult w = cli.run({"--yes", "write", "fw.bin"});
        EXPECT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(count(notesOf(w.err), note), 1u) << w.err;
        // An ST row says nothing of the kind.
        const CliResult st = cli.run({"-c", size == 32768 ? "M27C256B" : size == 65536 ? "M27C512" : "M27C1001", "id"});
        EXPECT_EQ(st.err.find("the maker specifies"), std::string::npos) << st.err;
    }
}

TEST(FormerNames, EveryNameResolvesFromTheCommandLineTheSettingsAndInit) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const std::string ini = cli.folder().read("quorvel.ini");
    const std::string moduledir = iniValue(ini, "moduledir=");
    for (const host::FormerChipName& former : host::formerChipNames()) {
        const std::string name(former.name), module(former.module), now(former.now);
        SCOPED_TRACE(name);
        host::ChipList list;
        ASSERT_TRUE(list.load(moduledir, module));
        const bool listed = std::any_of(list.chips().begin(), list.chips().end(),
                                        [&](const host::ChipEntry& chip) { return chip.name == now; });
        if (!now.empty()) {
            EXPECT_TRUE(listed) << now << " is not in the list of " << module;
        } else {
            EXPECT_FALSE(former.reason.empty());
        }

        // -c, with the name in another case as a user may type it.
        std::string typed = name;
        for (char& ch : typed) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const CliResult id = cli.run({"-m", module, "-c", typed, "id"});
        // lastchip, as an earlier run stored it.
        std::string stored = ini;
        const std::size_t at = stored.find("lastchip=");
        stored.replace(at, stored.find('\n', at) - at, "lastchip=" + name);
        const std::size_t mod = stored.find("lastmodule=");
        stored.replace(mod, stored.find('\n', mod) - mod, "lastmodule=" + module);
        cli.folder().write("stored.ini", stored);
        const CliResult last = cli.run({"--ini", "stored.ini", "id"});
        if (!now.empty()) {
            EXPECT_NE(id.status, 2) << id.err;
            EXPECT_NE(last.status, 2) << last.err;
            EXPECT_EQ(id.err.find("no chip"), std::string::npos) << id.err;
        } else {
            const std::string why = "quorvel-cli: " + name + " is not listed: " + std::string(former.reason);
            EXPECT_EQ(id.status, 2);
            EXPECT_TRUE(hasLine(id.err, why)) << id.err;
            EXPECT_TRUE(hasLine(last.err, why)) << last.err;
        }

        // init --virtual: the part of the row that takes it, or why none.
        TempFolder fresh;
        const CliResult init = runProgram(QUORVEL_CLI, fresh.path(), {"init", "--virtual", name});
        if (!now.empty()) {
            EXPECT_EQ(init.status, 0) << init.err;
            const std::string written = fresh.read("quorvel.ini");
            EXPECT_EQ(iniValue(written, "lastmodule="), module);
            EXPECT_EQ(iniValue(written, "lastchip="), now);
        } else {
            EXPECT_EQ(init.status, 2);
            EXPECT_TRUE(hasLine(init.err, "quorvel-cli: init: " + name + " is not listed: " + std::string(former.reason)))
                << init.err;
        }
    }
}

TEST(FormerNames, ANameOfAnotherModuleSaysWhichModuleHasIt) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"-m", "UVEPROM", "-c", "AT29C256", "id"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(hasLine(r.err, "quorvel-cli: AT29C256 is a chip of JEDECFLASH, not of UVEPROM")) << r.err;
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

TEST(GenericRowNotes, TheChipListingShowsAGenericRowTakesAnyIdentifier) {
    CliFolder cli("27C256", true);
    ASSERT_EQ(cli.init().status, 0) << cli.init().err;
    const CliResult r = cli.run({"chips", "-m", "UVEPROM"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "27C256          generic            32768   5.0  13.0  12.0 any       Generic 100us"))
        << r.out;
    // Without Vid there is no identifier to take.
    EXPECT_TRUE(hasLine(r.out, "2764            generic             8192   5.0  12.5   0.0 -         Generic 100us"))
        << r.out;
}

}  // namespace
}  // namespace quorvel::testing
