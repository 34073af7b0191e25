// Writing: lines updated in place, everything else kept, one atomic rewrite,
// and the old file intact when the rewrite fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "quorvel/platform/profile.h"
#include "temp_folder.h"

namespace {

using quorvel::platform::ProfileStore;
using quorvel::testing::TempFolder;

struct WriteCase {
    const char* what;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

const WriteCase kWriteCases[] = {
    {"update in place keeps every other line",
     "; settings\n[main]\nlastchip=27C64\n\n[options]\nforcewr=1\n", "main", "lastchip", "27C256",
     "; settings\n[main]\nlastchip=27C256\n\n[options]\nforcewr=1\n"},
    {"key written as it is spelled in the file",
     "[MAIN]\nLastChip = old\n", "main", "lastchip", "new", "[MAIN]\nLastChip=new\n"},
    {"new key after the last line of its section",
     "[main]\na=1\n\n[font]\nb=2\n", "main", "c", "3", "[main]\na=1\nc=3\n\n[font]\nb=2\n"},
    {"new key into an empty section", "[main]\n[font]\n", "main", "c", "3", "[main]\nc=3\n[font]\n"},
    {"new section at the end", "[main]\na=1\n", "font", "b", "2", "[main]\na=1\n[font]\nb=2\n"},
    {"a byte-order mark stays in front", "\xEF\xBB\xBF[main]\na=1\n", "main", "a", "2", "\xEF\xBB\xBF[main]\na=2\n"},
    {"new file", "", "main", "a", "1", "[main]\na=1\n"},
    {"CR LF kept", "[main]\r\na=1\r\nb=2\r\n", "main", "a", "9", "[main]\r\na=9\r\nb=2\r\n"},
    {"final newline added", "[main]\na=1", "main", "a", "2", "[main]\na=2\n"},
    {"first of duplicate sections is written",
     "[main]\na=1\n[main]\na=2\n", "main", "a", "7", "[main]\na=7\n[main]\na=2\n"},
    {"new key goes to the first of duplicate sections",
     "[main]\na=1\n[x]\n[main]\nb=2\n", "main", "c", "3", "[main]\na=1\nc=3\n[x]\n[main]\nb=2\n"},
    {"a line break in a value cannot add a key",
     "[main]\n", "main", "moduledir", "/m\n[main]\ndriver=evil.so", "[main]\nmoduledir=/m\n"},
};

TEST(ProfileWrite, UpdatesLinesInPlace) {
    TempFolder folder;
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.what);
        ProfileStore profile(folder.write("quorvel.ini", c.before));
        ASSERT_TRUE(profile.writeString(c.section, c.key, c.value));
        EXPECT_EQ(folder.read("quorvel.ini"), c.after);
    }
}

TEST(ProfileWrite, WrittenValuesReadBack) {
    TempFolder folder;
    ProfileStore profile(folder.file("quorvel.ini"));
    const std::string longValue(100000, 'x');
    ASSERT_TRUE(profile.writeInt("Settings", "X", -1));
    ASSERT_TRUE(profile.writeInt("main", "nucol", 16777215));
    ASSERT_TRUE(profile.writeString("main", "moduledir", longValue));
    EXPECT_EQ(profile.getInt("settings", "x", 5), -1);
    EXPECT_EQ(profile.getInt("MAIN", "NUCOL", 5), 16777215);
    EXPECT_EQ(profile.getString("main", "moduledir", ""), longValue);
}

TEST(ProfileWrite, RejectsKeysThatCannotBeStored) {
    TempFolder folder;
    const std::string before = "[main]\na=1\n";
    ProfileStore profile(folder.write("quorvel.ini", before));
    EXPECT_FALSE(profile.writeString("main", "a=b", "1"));
    EXPECT_FALSE(profile.writeString("main", "", "1"));
    EXPECT_FALSE(profile.writeString("main", "a\nb", "1"));
    EXPECT_FALSE(profile.writeString("ma]in", "a", "1"));
    EXPECT_FALSE(profile.writeString("", "a", "1"));
    EXPECT_EQ(folder.read("quorvel.ini"), before);
}

TEST(ProfileBatch, WritesTheFileOnceAtCommit) {
    TempFolder folder;
    const std::string before = "[main]\nport=888\n";
    ProfileStore profile(folder.write("quorvel.ini", before));
    profile.beginBatch();
    EXPECT_TRUE(profile.inBatch());
    EXPECT_TRUE(profile.writeInt("main", "port", 632));
    EXPECT_TRUE(profile.writeString("font", "lfFaceName", "Mono"));
    EXPECT_EQ(folder.read("quorvel.ini"), before);      // nothing on disk yet
    EXPECT_EQ(profile.getInt("main", "port", 0), 632);  // but reads see the batch
    EXPECT_TRUE(profile.commitBatch());
    EXPECT_FALSE(profile.inBatch());
    EXPECT_EQ(folder.read("quorvel.ini"), "[main]\nport=632\n[font]\nlfFaceName=Mono\n");
}

TEST(ProfileBatch, BadKeyInABatchFailsTheCommit) {
    TempFolder folder;
    const std::string before = "[main]\nport=888\n";
    ProfileStore profile(folder.write("quorvel.ini", before));
    profile.beginBatch();
    profile.writeInt("main", "port", 632);
    EXPECT_FALSE(profile.writeInt("main", "bad=key", 1));
    EXPECT_FALSE(profile.commitBatch());
    EXPECT_EQ(folder.read("quorvel.ini"), before);
}

std::size_t entriesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// Tests run as root, where permission bits stop nothing, so each failure
// here is one that root meets too.
TEST(ProfileAtomicWrite, TargetThatIsADirectoryFailsAndLeavesNoTemporaryFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("quorvel.ini"));
    ProfileStore profile(folder.file("quorvel.ini"));
    EXPECT_FALSE(profile.writeInt("main", "port", 888));
    profile.beginBatch();
    profile.writeInt("main", "port", 888);
    EXPECT_FALSE(profile.commitBatch());
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("quorvel.ini")));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// Something that is there but cannot be read as a file is never replaced by
// a file holding only the new key.
TEST(ProfileAtomicWrite, UnreadableTargetIsNotReplaced) {
    TempFolder folder;
    const std::string path = folder.file("quorvel.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    ProfileStore profile(path);
    EXPECT_EQ(profile.getInt("main", "port", 888), 888);
    EXPECT_FALSE(profile.writeInt("main", "port", 632));
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(ProfileAtomicWrite, FolderThatIsAFileFails) {
    TempFolder folder;
    folder.write("cwd", "not a folder");
    ProfileStore profile(folder.file("cwd") + "/quorvel.ini");
    EXPECT_FALSE(profile.writeString("main", "lastchip", "27C64"));
    EXPECT_EQ(folder.read("cwd"), "not a folder");
}

// A write that fails half-way (the file-size limit stands in for a full
// disk): the old file must survive whole.
TEST(ProfileAtomicWrite, WriteFailingHalfWayKeepsTheOldFile) {
    TempFolder folder;
    const std::string before = "[main]\nlastchip=27C64\n";
    ProfileStore profile(folder.write("quorvel.ini", before));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = profile.writeString("main", "moduledir", std::string(1000, 'm'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(written);
    EXPECT_EQ(folder.read("quorvel.ini"), before);
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(ProfileAtomicWrite, KeepsTheFileMode) {
    TempFolder folder;
    const std::string path = folder.write("quorvel.ini", "[main]\n");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ProfileStore profile(path);
    ASSERT_TRUE(profile.writeInt("main", "port", 888));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

// --- Files the way the profile functions treat them ---

TEST(ProfileFiles, ASymbolicLinkIsWrittenThroughToItsFile) {
    TempFolder folder;
    const std::string real = folder.write("shared/quorvel.ini", "[main]\nport=888\n");
    folder.link("work/quorvel.ini", "../shared/quorvel.ini");  // relative, as users make them
    folder.link("work2/quorvel.ini", folder.file("work/quorvel.ini"));  // a link to the link
    ProfileStore profile(folder.file("work2/quorvel.ini"));
    ASSERT_TRUE(profile.writeInt("main", "port", 632)) << profile.lastError();
    profile.beginBatch();
    profile.writeString("main", "lastchip", "27C256");
    ASSERT_TRUE(profile.commitBatch()) << profile.lastError();
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("work/quorvel.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("work2/quorvel.ini")));
    EXPECT_EQ(folder.read("shared/quorvel.ini"), "[main]\nport=632\nlastchip=27C256\n");
    EXPECT_EQ(entriesIn(folder.file("shared")), 1u);
    EXPECT_EQ(entriesIn(folder.file("work")), 1u);
    (void)real;
}

TEST(ProfileFiles, ALinkToAFileNotThereYetCreatesThatFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("shared"));
    folder.link("quorvel.ini", "shared/quorvel.ini");
    ProfileStore profile(folder.file("quorvel.ini"));
    ASSERT_TRUE(profile.writeInt("main", "port", 956)) << profile.lastError();
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("quorvel.ini")));
    EXPECT_EQ(folder.read("shared/quorvel.ini"), "[main]\nport=956\n");
}

// Root too: the file's write bits say it is read-only.
TEST(ProfileFiles, AReadOnlyFileIsNotReplacedAndTheWriteSaysWhy) {
    TempFolder folder;
    const std::string before = "[main]\nport=888\n";
    const std::string path = folder.write("quorvel.ini", before);
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    ProfileStore profile(path);
    EXPECT_FALSE(profile.writeInt("main", "port", 632));
    EXPECT_EQ(profile.lastError(), "the file is read-only");
    profile.beginBatch();
    profile.writeInt("main", "port", 632);
    EXPECT_FALSE(profile.commitBatch());
    EXPECT_EQ(folder.read("quorvel.ini"), before);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// Runs check in a child process as an ordinary user (nobody when the tests
// run as root, where folder permissions stop nothing); its exit status.
int asOrdinaryUser(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder the user cannot write to, holding a file they can: written in
// place, the same file (no temporary file could be made there).
struct LockedFolder {
    TempFolder folder;
    std::string path;
    ino_t inode = 0;
    explicit LockedFolder(const std::string& text) {
        path = folder.write("locked/quorvel.ini", text);
        std::filesystem::permissions(path, std::filesystem::perms(0666));
        std::filesystem::permissions(folder.file("locked"), std::filesystem::perms(0555));
        std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
        struct stat st {};
        ::stat(path.c_str(), &st);
        inode = st.st_ino;
    }
    ~LockedFolder() { std::filesystem::permissions(folder.file("locked"), std::filesystem::perms(0755)); }
    ino_t inodeNow() const {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    }
};

TEST(ProfileFiles, AWritableFileInAFolderThatIsNotIsWrittenInPlace) {
    LockedFolder locked("; kept\n[main]\nport=888\nmoduledir=/a/rather/long/folder/name/that/gets/shorter\n");
    const int status = asOrdinaryUser([&] {
        ProfileStore profile(locked.path);
        profile.beginBatch();
        profile.writeInt("main", "port", 632);
        profile.writeString("main", "moduledir", "/m");
        return profile.commitBatch() && profile.writeString("font", "lfFaceName", "Mono");
    });
    if (status == 77) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(locked.folder.read("locked/quorvel.ini"), "; kept\n[main]\nport=632\nmoduledir=/m\n[font]\nlfFaceName=Mono\n");
    EXPECT_EQ(locked.inodeNow(), locked.inode);
    EXPECT_EQ(entriesIn(locked.folder.file("locked")), 1u);
}

// In place, a write that cannot be finished (the file-size limit stands in
// for a full disk) leaves the old contents.
TEST(ProfileFiles, AnInPlaceWriteThatFailsKeepsTheOldContents) {
    const std::string before = "[main]\nport=888\n";
    LockedFolder locked(before);
    const int status = asOrdinaryUser([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{64, 64};
        setrlimit(RLIMIT_FSIZE, &small);
        ProfileStore profile(locked.path);
        return !profile.writeString("main", "moduledir", std::string(1000, 'm')) && !profile.lastError().empty();
    });
    if (status == 77) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(locked.folder.read("locked/quorvel.ini"), before);
}

} // namespace
