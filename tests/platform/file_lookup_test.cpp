#include <gtest/gtest.h>

#include "quorvel/platform/file_lookup.h"
#include "temp_folder.h"

namespace {

using quorvel::platform::findFile;
using quorvel::platform::joinPath;
using quorvel::testing::TempFolder;

TEST(FindFile, FallsBackToAMatchWithoutRegardToCase) {
    TempFolder folder;
    folder.write("uveprom.cfg", "");
    EXPECT_EQ(findFile(folder.path(), "UVEPROM.cfg"), folder.file("uveprom.cfg"));
    EXPECT_EQ(findFile(folder.path(), "UvEpRoM.CFG"), folder.file("uveprom.cfg"));
}

TEST(FindFile, ExactNameComesFirst) {
    TempFolder folder;
    folder.write("TEST.cfg", "");
    folder.write("test.cfg", "");
    EXPECT_EQ(findFile(folder.path(), "test.cfg"), folder.file("test.cfg"));
    EXPECT_EQ(findFile(folder.path(), "TEST.cfg"), folder.file("TEST.cfg"));
    // Neither exact: the same one every time (the first in byte order).
    EXPECT_EQ(findFile(folder.path(), "Test.cfg"), folder.file("TEST.cfg"));
}

TEST(FindFile, NoMatchGivesTheExactPath) {
    TempFolder folder;
    folder.write("uveprom.cfg", "");
    EXPECT_EQ(findFile(folder.path(), "flash.cfg"), folder.file("flash.cfg"));
    EXPECT_EQ(findFile(folder.path(), "uveprom.cf"), folder.file("uveprom.cf"));
    EXPECT_EQ(findFile(folder.file("missing"), "a.so"), folder.file("missing") + "/a.so");
}

TEST(JoinPath, PutsOneSlashBetween) {
    EXPECT_EQ(joinPath("/m", "a.cfg"), "/m/a.cfg");
    EXPECT_EQ(joinPath("/m/", "a.cfg"), "/m/a.cfg");
    EXPECT_EQ(joinPath("", "a.cfg"), "a.cfg");
}

} // namespace
