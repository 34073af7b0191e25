// cmake --install into a temporary prefix: every file in its usual place,
// nothing that does not belong there, and an installed quorvel-cli that
// finds its plug-ins and libraries and makes a working set-up with init.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_prefix = new TempFolder;
        s_install = runProgram(QUORVEL_CMAKE, s_prefix->path(),
                               {"--install", QUORVEL_BUILD_DIR, "--prefix", s_prefix->path() + "/usr"});
    }
    static void TearDownTestSuite() {
        delete s_prefix;
        s_prefix = nullptr;
    }
    static std::string prefix() { return s_prefix->path() + "/usr"; }

    // Every file and link under the prefix, relative to it.
    static std::set<std::string> files() {
        std::set<std::string> list;
        for (const auto& entry : fs::recursive_directory_iterator(prefix()))
            if (!entry.is_directory()) list.insert(fs::relative(entry.path(), prefix()).string());
        return list;
    }

    static TempFolder* s_prefix;
    static CliResult s_install;
};

TempFolder* InstallTree::s_prefix = nullptr;
CliResult InstallTree::s_install;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST_F(InstallTree, EveryFileInItsUsualPlaceAndNothingElse) {
    ASSERT_EQ(s_install.status, 0) << s_install.out << s_install.err;
    const std::string plugins = QUORVEL_PLUGINDIR;
    std::set<std::string> expected;
    std::stringstream bins(QUORVEL_EXPECTED_BIN);
    for (std::string name; std::getline(bins, name, ',');) expected.insert(std::string(QUORVEL_BINDIR) + "/" + name);
    // The plug-ins and chip lists are exactly what the build staged.
    const std::string stage = std::string(QUORVEL_BUILD_DIR) + "/stage";
    for (const char* folder : {"/drivers", "/modules"})
        for (const std::string& name : namesIn(stage + folder)) expected.insert(plugins + "/" + name);
    for (const std::string& name : namesIn(stage + "/lib"))
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) expected.insert(plugins + "/lib/" + name);
    if (QUORVEL_WITH_PROGRAM) {  // the desktop entry starts the program
        expected.insert(std::string(QUORVEL_DATADIR) + "/applications/quorvel.desktop");
        expected.insert(std::string(QUORVEL_DATADIR) + "/icons/hicolor/scalable/apps/quorvel.svg");
        expected.insert(std::string(QUORVEL_MANDIR) + "/man1/quorvel.1.gz");
    }
    expected.insert(std::string(QUORVEL_MANDIR) + "/man1/quorvel-cli.1.gz");
    expected.insert(std::string(QUORVEL_DATADIR) + "/bash-completion/completions/quorvel-cli");
    // The files the install rules record: README, copyright, changelog, ...
    std::stringstream installed(QUORVEL_INSTALLED_FILES);
    for (std::string file; std::getline(installed, file, ',');) expected.insert(file);
    for (const char* doc : {"/README.md", "/copyright", "/changelog.gz"})
        EXPECT_EQ(expected.count(QUORVEL_DOCDIR + std::string(doc)), 1u) << doc;
    for (const char* piece : {"/portlatch.so", "/portlatchb.so", "/uveprom.so", "/UVEPROM.cfg", "/lib/libquorvel_platform.so",
                              "/lib/libquorvel_sim.so"})
        EXPECT_EQ(expected.count(plugins + piece), 1u) << piece << " was not staged";
    EXPECT_EQ(files(), expected);
}

TEST_F(InstallTree, DesktopEntryStartsTheProgramInItsOwnFolderWithTheIcon) {
    ASSERT_EQ(s_install.status, 0);
    if (!QUORVEL_WITH_PROGRAM) GTEST_SKIP() << "built without the program";
    std::ifstream desktop(prefix() + "/" QUORVEL_DATADIR "/applications/quorvel.desktop");
    const std::string entry((std::istreambuf_iterator<char>(desktop)), {});
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Quorvel", "Exec=quorvel-start", "Icon=quorvel",
                             "Terminal=false"})
        EXPECT_NE(("\n" + entry).find(std::string("\n") + line + "\n"), std::string::npos) << line;
    std::ifstream icon(prefix() + "/" QUORVEL_DATADIR "/icons/hicolor/scalable/apps/quorvel.svg");
    const std::string svg((std::istreambuf_iterator<char>(icon)), {});
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 128 128\""), std::string::npos);
    const fs::perms start = fs::status(prefix() + "/" QUORVEL_BINDIR "/quorvel-start").permissions();
    EXPECT_NE(start & fs::perms::owner_exec, fs::perms::none);
}

// Debian's copyright file is machine-readable (DEP-5) and the changelog's
// newest entry is this version.
TEST_F(InstallTree, CopyrightIsMachineReadableAndTheChangelogIsThisVersion) {
    ASSERT_EQ(s_install.status, 0);
    std::ifstream copyright(prefix() + "/" QUORVEL_DOCDIR "/copyright");
    const std::string text((std::istreambuf_iterator<char>(copyright)), {});
    EXPECT_EQ(text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u) << text;
    for (const char* field : {"\nUpstream-Name: Quorvel\n", "\nFiles: *\n", "\nCopyright: ", "\nLicense: "})
        EXPECT_NE(text.find(field), std::string::npos) << field;
    TempFolder work;
    const CliResult changelog = runProgram("/bin/gzip", work.path(), {"-dc", prefix() + "/" QUORVEL_DOCDIR "/changelog.gz"});
    ASSERT_EQ(changelog.status, 0) << changelog.err;
    EXPECT_EQ(changelog.out.rfind("quorvel (" QUORVEL_VERSION ") ", 0), 0u) << changelog.out;
    EXPECT_NE(changelog.out.find("\n -- "), std::string::npos) << "a trailer line with maintainer and date";
}

TEST_F(InstallTree, InstalledCliFindsItsPluginsAndLibrariesAndInitWorks) {
    ASSERT_EQ(s_install.status, 0);
    const std::string cli = prefix() + "/" QUORVEL_BINDIR "/quorvel-cli";
    TempFolder work;
    CliResult r = runProgram(cli, work.path(), {"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("quorvel-cli ", 0), 0u);

    r = runProgram(cli, work.path(), {"init", "--virtual", "27C256"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ini = work.read("quorvel.ini");
    const std::string plugins = fs::canonical(prefix() + "/" QUORVEL_PLUGINDIR).string();
    EXPECT_NE(ini.find("\nmoduledir=" + plugins + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\ndriver=" + plugins + "/portlatch.so\n"), std::string::npos) << ini;

    r = runProgram(cli, work.path(), {"id"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "008C001E\n");  // the virtual 27C256: 1E 8C
    r = runProgram(cli, work.path(), {"-q", "read", "chip.hex"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(runProgram(cli, work.path(), {"chips", "-m", "jedecflash"}).status, 0);
}

}  // namespace
}  // namespace quorvel::testing
