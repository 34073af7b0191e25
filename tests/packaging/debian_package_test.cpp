// The Debian package as cpack builds it from this build: the files Debian
// users look for, every file the install rules name, and Depends as
// dpkg-shlibdeps finds them (Debian's packages only, none of our own).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "cli_runner.h"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// What a Debian user expects in the package, by hand; the man pages and the
// completion go here, one line each, when they are built.
const char* const kDebianFiles[] = {
    "usr/share/doc/quorvel/copyright",
    "usr/share/doc/quorvel/changelog.gz",
    "usr/share/doc/quorvel/README.md",
    "usr/bin/quorvel-cli",
    "usr/share/man/man1/quorvel-cli.1.gz",
    "usr/share/bash-completion/completions/quorvel-cli",
};

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_out = new TempFolder;
        s_cpack = runProgram(QUORVEL_CPACK, QUORVEL_BUILD_DIR,
                             {"-G", "DEB", "--config", QUORVEL_BUILD_DIR "/CPackConfig.cmake", "-B", s_out->path()});
        for (const auto& entry : fs::directory_iterator(s_out->path()))
            if (entry.path().extension() == ".deb") s_deb = entry.path().string();
    }
    static void TearDownTestSuite() {
        delete s_out;
        s_out = nullptr;
    }
    // "usr/bin/quorvel-cli" for each file and link of the package.
    static std::set<std::string> files() {
        const CliResult list = runProgram("/bin/sh", s_out->path(),
                                          {"-c", "dpkg-deb --fsys-tarfile " + shellQuote(s_deb) + " | tar -t"});
        EXPECT_EQ(list.status, 0) << list.err;
        std::set<std::string> names;
        std::istringstream in(list.out);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("./", 0) == 0) line.erase(0, 2);
            if (!line.empty() && line.back() != '/') names.insert(line);
        }
        return names;
    }
    static std::string field(const std::string& name) {
        const CliResult r = runProgram("/usr/bin/dpkg-deb", s_out->path(), {"-f", s_deb, name});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    static TempFolder* s_out;
    static CliResult s_cpack;
    static std::string s_deb;
};

TempFolder* DebianPackage::s_out = nullptr;
CliResult DebianPackage::s_cpack;
std::string DebianPackage::s_deb;

TEST_F(DebianPackage, IsNamedAsTheReadmeSays) {
    ASSERT_EQ(s_cpack.status, 0) << s_cpack.out << s_cpack.err;
    EXPECT_EQ(fs::path(s_deb).filename().string(), "quorvel_" QUORVEL_VERSION "_amd64.deb");
}

TEST_F(DebianPackage, HoldsWhatDebianUsersLookForAndEveryInstalledFile) {
    ASSERT_FALSE(s_deb.empty()) << s_cpack.out << s_cpack.err;
    const std::set<std::string> held = files();
    for (const char* file : kDebianFiles) EXPECT_EQ(held.count(file), 1u) << file;
    std::stringstream installed(QUORVEL_INSTALLED_FILES);
    int named = 0;
    for (std::string file; std::getline(installed, file, ','); ++named) EXPECT_EQ(held.count("usr/" + file), 1u) << file;
    EXPECT_GE(named, 3);
    if (QUORVEL_WITH_PROGRAM)
        for (const char* file : {"usr/share/applications/quorvel.desktop",
                                 "usr/share/icons/hicolor/scalable/apps/quorvel.svg", "usr/bin/quorvel",
                                 "usr/share/man/man1/quorvel.1.gz"})
            EXPECT_EQ(held.count(file), 1u) << file;
}

TEST_F(DebianPackage, DependsOnDebiansLibrariesOnlyWithVersions) {
    ASSERT_FALSE(s_deb.empty()) << s_cpack.out << s_cpack.err;
    const std::string depends = field("Depends");
    std::vector<const char*> expected = {"libc6 (>= ", "libstdc++6 (>= ", "qt6-qpa-plugins"};
    if (QUORVEL_WITH_PROGRAM) {
        expected.push_back("libqt6core6");
        expected.push_back("libqt6widgets6");
    }
    for (const char* name : expected) EXPECT_NE(depends.find(name), std::string::npos) << name << " in " << depends;
    EXPECT_EQ(depends.find("quorvel"), std::string::npos) << "our own libraries are in the package: " << depends;
    EXPECT_EQ(field("Package"), "quorvel\n");
    EXPECT_EQ(field("Version"), QUORVEL_VERSION "\n");
}

}  // namespace
}  // namespace quorvel::testing
