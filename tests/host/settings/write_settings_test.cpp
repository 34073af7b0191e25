// Writing the settings at Exit: the order, the byte values, one rewrite, and
// the old file intact when the rewrite fails.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "quorvel/host/settings.h"
#include "quorvel/platform/message_box.h"
#include "temp_folder.h"

namespace {

using namespace quorvel;
using host::HostSettings;
using platform::ProfileStore;
using quorvel::testing::TempFolder;

HostSettings sample() {
    HostSettings s;
    s.modules = {"UVEPROM", "TEST"};
    s.lastmodule = "TEST";
    s.lastchip = "27C256";
    s.moduledir = "/opt/m";
    s.driver = "portlatch.so";
    s.conformation = 0;
    s.markclear = 200;
    s.addressColour = 1;
    s.hexColour = 2;
    s.asciiColour = 3;
    s.backgroundColour = 0xFFFFFF;
    s.highlightColour = 255;
    s.overview = 0;
    s.font.lfHeight = -13;
    s.font.lfWeight = 700;
    s.font.lfItalic = 255;
    s.font.lfCharSet = 204;
    s.font.lfFaceName = "Mono";
    return s;
}

ControlBlock sampleCb() {
    ControlBlock cb{};
    cb.forcewr = 1;
    cb.checkwr = 0;
    cb.testins = 129;
    return cb;
}

const char* const kFreshFile =
    "[modules]\n1=UVEPROM\n2=TEST\n"
    "[main]\nlastmodule=TEST\nlastchip=27C256\nmoduledir=/opt/m\ndriver=portlatch.so\nport=632\n"
    "adrcol=1\nhexcol=2\nasciicol=3\nnucol=16777215\nhlcol=255\noverview=0\n"
    "[options]\nforcewr=1\ncheckwr=0\ntestins=129\nconformation=0\nmarkclear=200\nreadtwice=0\n"
    "[font]\nlfHeight=-13\nlfWidth=0\nlfEscapement=0\nlfOrientation=0\nlfWeight=700\n"
    "lfItalic=255\nlfUnderline=0\nlfStrikeOut=0\nlfCharSet=204\nlfOutPrecision=0\n"
    "lfClipPrecision=0\nlfQuality=0\nlfPitchAndFamily=0\nlfFaceName=Mono\n";

TEST(HostSettingsWrite, FreshFileInTheWritingOrder) {
    TempFolder folder;
    ProfileStore profile(folder.file("quorvel.ini"));
    ASSERT_TRUE(host::writeSettings(profile, sample(), sampleCb(), 632));
    EXPECT_EQ(folder.read("quorvel.ini"), kFreshFile);
}

TEST(HostSettingsWrite, ExistingLinesUpdatedInPlaceAndHigherModuleKeysKept) {
    TempFolder folder;
    ProfileStore profile(folder.write("quorvel.ini",
                                      "; my settings\r\n[Settings]\r\nX=10\r\nY=20\r\n"
                                      "[modules]\r\n1=uveprom\r\n2=test\r\n3=jedecflash\r\n"
                                      "[main]\r\nport=888\r\n[port]\r\naccess=sim\r\n"));
    ASSERT_TRUE(host::writeSettings(profile, sample(), sampleCb(), 956));
    const std::string after = folder.read("quorvel.ini");
    EXPECT_EQ(after.substr(0, after.find("[main]")),
              "; my settings\r\n[Settings]\r\nX=10\r\nY=20\r\n"
              "[modules]\r\n1=UVEPROM\r\n2=TEST\r\n3=jedecflash\r\n");
    EXPECT_NE(after.find("[main]\r\nport=956\r\nlastmodule=TEST\r\n"), std::string::npos);
    EXPECT_NE(after.find("[port]\r\naccess=sim\r\n"), std::string::npos);
    EXPECT_EQ(profile.getInt("Settings", "X", 0), 10);
}

TEST(HostSettingsWrite, WhatIsWrittenReadsBackTheSame) {
    TempFolder folder;
    ProfileStore profile(folder.file("quorvel.ini"));
    HostSettings written = sample();
    written.font.lfFaceName = std::string(40, 'n'); // cut to 31 on the way out
    ASSERT_TRUE(host::writeSettings(profile, written, sampleCb(), 888));
    HostSettings read;
    ControlBlock cb{};
    ASSERT_EQ(host::readSettings(profile, "/x", read, cb), 0);
    EXPECT_EQ(read.modules, written.modules);
    EXPECT_EQ(read.lastmodule, written.lastmodule);
    EXPECT_EQ(read.moduledir, written.moduledir);
    EXPECT_EQ(read.markclear, 200);
    EXPECT_EQ(read.backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(read.overview, 0);
    EXPECT_EQ(read.font.lfItalic, 255);
    EXPECT_EQ(read.font.lfFaceName, std::string(31, 'n'));
    EXPECT_EQ(cb.testins, 129);
    EXPECT_EQ(profile.getInt("main", "port", 0), 888);
}

TEST(HostSettingsWrite, UnwritableIniFails) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("quorvel.ini"));
    ProfileStore profile(folder.file("quorvel.ini"));
    EXPECT_FALSE(host::writeSettings(profile, sample(), sampleCb(), 888));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("quorvel.ini")));
}

// The rewrite fails half-way (the file-size limit stands in for a full disk).
TEST(HostSettingsWrite, FailedRewriteLeavesTheOldFileIntact) {
    TempFolder folder;
    const std::string before = "[modules]\n1=TEST\n[main]\nport=888\n";
    ProfileStore profile(folder.write("quorvel.ini", before));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = host::writeSettings(profile, sample(), sampleCb(), 632);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(folder.read("quorvel.ini"), before);
    EXPECT_FALSE(profile.inBatch());
}

} // namespace
