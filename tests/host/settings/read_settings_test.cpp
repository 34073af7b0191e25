// Reading the settings at start-up: keys, defaults, truncations, limits.
#include <gtest/gtest.h>

#include <string>

#include "quorvel/host/settings.h"
#include "quorvel/platform/message_box.h"
#include "temp_folder.h"

namespace {

using namespace quorvel;
using host::HostSettings;
using platform::ProfileStore;
using platform::ScopedMessageBoxService;
using platform::ScriptedMessageBoxes;
using quorvel::testing::TempFolder;

struct Loaded {
    int result;
    HostSettings settings;
    ControlBlock cb;
    std::vector<std::string> messages;
};

Loaded load(const std::string& ini, const std::string& cwd = "/home/ana/bench") {
    TempFolder folder;
    ProfileStore profile(folder.write("quorvel.ini", ini));
    ScriptedMessageBoxes boxes;
    ScopedMessageBoxService installed(&boxes);
    Loaded out{};
    out.result = host::readSettings(profile, cwd, out.settings, out.cb);
    out.messages = boxes.texts();
    return out;
}

TEST(HostSettingsRead, NoModulesWarnsAndStops) {
    for (const char* ini : {"", "[main]\ndriver=a.so\n", "[modules]\n1=\n2=UVEPROM\n"}) {
        SCOPED_TRACE(ini);
        const Loaded l = load(ini);
        EXPECT_EQ(l.result, 1);
        EXPECT_EQ(l.messages, std::vector<std::string>{"Warning: No modules configured"});
        EXPECT_TRUE(l.settings.modules.empty());
    }
}

TEST(HostSettingsRead, DefaultsWhenOnlyModulesAreGiven) {
    const Loaded l = load("[modules]\n1=uveprom\n", "/home/u/chips");
    ASSERT_EQ(l.result, 0);
    EXPECT_TRUE(l.messages.empty());
    const HostSettings& s = l.settings;
    EXPECT_EQ(s.modules, std::vector<std::string>{"UVEPROM"});
    EXPECT_EQ(s.lastmodule, "UVEPROM");
    EXPECT_EQ(s.lastchip, "");
    EXPECT_EQ(s.moduledir, "/home/u/chips/modules");
    EXPECT_EQ(s.driver, "");
    EXPECT_EQ(l.cb.forcewr, 1);
    EXPECT_EQ(l.cb.checkwr, 1);
    EXPECT_EQ(l.cb.testins, 1);
    EXPECT_EQ(s.conformation, 1);
    EXPECT_EQ(s.markclear, 0);
    EXPECT_EQ(s.addressColour, 0u);
    EXPECT_EQ(s.hexColour, 0u);
    EXPECT_EQ(s.asciiColour, 0u);
    EXPECT_EQ(s.backgroundColour, 16777215u);
    EXPECT_EQ(s.highlightColour, 0x0000FFu); // red: marks differ from the black hex text
    EXPECT_EQ(s.overview, 1); // the overview strip is shown
    EXPECT_EQ(s.font.lfHeight, 0);
    EXPECT_EQ(s.font.lfWeight, 0);
    EXPECT_EQ(s.font.lfItalic, 0);
    EXPECT_EQ(s.font.lfPitchAndFamily, 0);
    EXPECT_EQ(s.font.lfFaceName, "System");
}

TEST(HostSettingsRead, ModuleListStopsAtTheFirstEmptyKeyAndIsUpperCased) {
    const struct {
        const char* ini;
        std::vector<std::string> modules;
        const char* lastmodule;
    } cases[] = {
        {"[modules]\n1=uveprom\n3=jedecflash\n", {"UVEPROM"}, "UVEPROM"},
        {"[MODULES]\n1=UvEprom\n2=test\n[main]\nlastmodule=test\n", {"UVEPROM", "TEST"}, "test"},
        {"[modules]\n2=test\n1=mcuprog\n", {"MCUPROG", "TEST"}, "MCUPROG"},
        {"[modules]\n1=a\n2=\n3=c\n", {"A"}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const Loaded l = load(c.ini);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.settings.modules, c.modules);
        EXPECT_EQ(l.settings.lastmodule, c.lastmodule);
    }
}

TEST(HostSettingsRead, AtMost255ModuleNames) {
    std::string ini = "[modules]\n";
    for (int i = 1; i <= 300; ++i) ini += std::to_string(i) + "=m" + std::to_string(i) + "\n";
    const Loaded l = load(ini);
    ASSERT_EQ(l.settings.modules.size(), 255u);
    EXPECT_EQ(l.settings.modules.back(), "M255");
}

TEST(HostSettingsRead, EightBitFieldsKeepTheLowByte) {
    const Loaded l = load(
        "[modules]\n1=test\n"
        "[options]\nforcewr=257\ncheckwr=0\ntestins=-1\nconformation=512\nmarkclear=3\n"
        "[font]\nlfItalic=511\nlfCharSet=204\nlfQuality=0x10\nlfWeight=700\nlfHeight=-13\n");
    EXPECT_EQ(l.cb.forcewr, 1);
    EXPECT_EQ(l.cb.checkwr, 0);
    EXPECT_EQ(l.cb.testins, 255);
    EXPECT_EQ(l.settings.conformation, 0);
    EXPECT_EQ(l.settings.markclear, 3);
    EXPECT_EQ(l.settings.font.lfItalic, 255);
    EXPECT_EQ(l.settings.font.lfCharSet, 204);
    EXPECT_EQ(l.settings.font.lfQuality, 0); // "0x10" reads 0
    EXPECT_EQ(l.settings.font.lfWeight, 700);
    EXPECT_EQ(l.settings.font.lfHeight, -13);
}

TEST(HostSettingsRead, EveryKeyLandsInItsField) {
    const Loaded l = load(
        "[modules]\n1=uveprom\n2=test\n"
        "[main]\nlastmodule=TEST\nlastchip=27c256\nmoduledir=/opt/m\ndriver=/opt/d/portlatchb.so\n"
        "adrcol=1\nhexcol=2\nasciicol=3\nnucol=4\nhlcol=255\noverview=0\n"
        "[font]\nlfHeight=1\nlfWidth=2\nlfEscapement=3\nlfOrientation=4\nlfWeight=5\n"
        "lfItalic=6\nlfUnderline=7\nlfStrikeOut=8\nlfCharSet=9\nlfOutPrecision=10\n"
        "lfClipPrecision=11\nlfQuality=12\nlfPitchAndFamily=13\nlfFaceName=DejaVu Sans Mono\n");
    const HostSettings& s = l.settings;
    EXPECT_EQ(s.lastmodule, "TEST");
    EXPECT_EQ(s.lastchip, "27c256");
    EXPECT_EQ(s.moduledir, "/opt/m");
    EXPECT_EQ(s.driver, "/opt/d/portlatchb.so");
    EXPECT_EQ((std::vector<std::uint32_t>{s.addressColour, s.hexColour, s.asciiColour, s.backgroundColour, s.highlightColour}),
              (std::vector<std::uint32_t>{1, 2, 3, 4, 255}));
    EXPECT_EQ(s.overview, 0);
    const host::LogFont& f = s.font;
    EXPECT_EQ((std::vector<int>{f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight,
                                f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                                f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,
                                f.lfPitchAndFamily}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(f.lfFaceName, "DejaVu Sans Mono");
}

TEST(HostSettingsRead, AStoredHighlightIsKeptEvenWhenItEqualsTheHexText) {
    const Loaded l = load("[modules]\n1=uveprom\n[main]\nhexcol=0\nhlcol=0\n");
    EXPECT_EQ(l.settings.highlightColour, 0u);
    EXPECT_EQ(l.settings.hexColour, 0u);
}

TEST(HostSettingsRead, LongFaceNameIsCutTo31Characters) {
    const std::string face(200, 'F');
    const Loaded l = load("[modules]\n1=test\n[font]\nlfFaceName=" + face + "\n");
    EXPECT_EQ(l.settings.font.lfFaceName, face.substr(0, 31));
}

TEST(HostSettingsRead, DefaultModuleDirFollowsTheWorkingDirectory) {
    EXPECT_EQ(load("[modules]\n1=test\n", "/a").settings.moduledir, "/a/modules");
    EXPECT_EQ(load("[modules]\n1=test\n", "/b/c/").settings.moduledir, "/b/c/modules");
    EXPECT_EQ(load("[modules]\n1=test\n", "/").settings.moduledir, "/modules");
}

TEST(HostSettingsRead, ReadingAgainStartsFromAnEmptyModuleList) {
    TempFolder folder;
    ProfileStore profile(folder.write("quorvel.ini", "[modules]\n1=a\n2=b\n"));
    HostSettings s;
    ControlBlock cb{};
    ASSERT_EQ(host::readSettings(profile, "/", s, cb), 0);
    ASSERT_EQ(host::readSettings(profile, "/", s, cb), 0);
    EXPECT_EQ(s.modules, (std::vector<std::string>{"A", "B"}));
}

} // namespace
