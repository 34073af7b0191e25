#include "quorvel/host/settings.h"

#include <algorithm>

#include "quorvel/platform/file_lookup.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::host {

namespace {

using platform::ProfileStore;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

std::uint8_t low8(int v) { return static_cast<std::uint8_t>(v); }

// The numeric font keys in file order, with the field each one fills.
struct FontInt {
    const char* key;
    std::int32_t LogFont::*field;
};
struct FontByte {
    const char* key;
    std::uint8_t LogFont::*field;
};
constexpr FontInt kFontInts[] = {
    {"lfHeight", &LogFont::lfHeight},
    {"lfWidth", &LogFont::lfWidth},
    {"lfEscapement", &LogFont::lfEscapement},
    {"lfOrientation", &LogFont::lfOrientation},
    {"lfWeight", &LogFont::lfWeight},
};
constexpr FontByte kFontBytes[] = {
    {"lfItalic", &LogFont::lfItalic},
    {"lfUnderline", &LogFont::lfUnderline},
    {"lfStrikeOut", &LogFont::lfStrikeOut},
    {"lfCharSet", &LogFont::lfCharSet},
    {"lfOutPrecision", &LogFont::lfOutPrecision},
    {"lfClipPrecision", &LogFont::lfClipPrecision},
    {"lfQuality", &LogFont::lfQuality},
    {"lfPitchAndFamily", &LogFont::lfPitchAndFamily},
};

struct Colour {
    const char* key;
    std::uint32_t HostSettings::*field;
    std::uint32_t def;
};
constexpr Colour kColours[] = {
    {"adrcol", &HostSettings::addressColour, 0},
    {"hexcol", &HostSettings::hexColour, 0},
    {"asciicol", &HostSettings::asciiColour, 0},
    {"nucol", &HostSettings::backgroundColour, 0xFFFFFF},
    // Marked bytes must stand out from the black hex text: red by default.
    {"hlcol", &HostSettings::highlightColour, kDefaultHighlight},
};

// The five option flags in file order: three live in the ControlBlock
// because the module reads them there.
struct Flag {
    const char* key;
    std::uint8_t ControlBlock::*cbField;
    std::uint8_t HostSettings::*settingsField;
    int def;
};
constexpr Flag kFlags[] = {
    {"forcewr", &ControlBlock::forcewr, nullptr, 1},
    {"checkwr", &ControlBlock::checkwr, nullptr, 1},
    {"testins", &ControlBlock::testins, nullptr, 1},
    {"conformation", nullptr, &HostSettings::conformation, 1},
    {"markclear", nullptr, &HostSettings::markclear, 0},
    {"readtwice", nullptr, &HostSettings::readtwice, 0},
};

} // namespace

std::string defaultModuleDir(const std::string& cwd) {
    return platform::joinPath(cwd.empty() ? "/" : cwd, "modules");
}

int readSettings(const ProfileStore& profile, const std::string& cwd, HostSettings& s,
                 ControlBlock& cb) {
    s.port = platform::readPortSettings(profile);
    s.modules.clear();
    while (s.modules.size() < kMaxModules) {
        const std::string name =
            profile.getString("modules", std::to_string(s.modules.size() + 1), "");
        if (name.empty()) break;
        s.modules.push_back(upper(name));
    }
    if (s.modules.empty()) {
        platform::messageBox("Warning: No modules configured");
        return 1;
    }

    s.lastmodule = profile.getString("main", "lastmodule", s.modules.front());
    s.lastchip = profile.getString("main", "lastchip", "");
    s.moduledir = profile.getString("main", "moduledir", defaultModuleDir(cwd));
    s.driver = profile.getString("main", "driver", "");

    for (const Flag& f : kFlags) {
        const std::uint8_t v = low8(profile.getInt("options", f.key, f.def));
        if (f.cbField) cb.*f.cbField = v;
        else s.*f.settingsField = v;
    }
    for (const Colour& c : kColours)
        s.*c.field = static_cast<std::uint32_t>(profile.getInt("main", c.key, int(c.def)));
    s.overview = profile.getInt("main", "overview", 1) != 0;
    for (const FontInt& f : kFontInts) s.font.*f.field = profile.getInt("font", f.key, 0);
    for (const FontByte& f : kFontBytes) s.font.*f.field = low8(profile.getInt("font", f.key, 0));
    s.font.lfFaceName = profile.getString("font", "lfFaceName", "System").substr(0, kMaxFaceName);
    return 0;
}

bool writeSettings(ProfileStore& profile, const HostSettings& s, const ControlBlock& cb,
                   std::uint16_t port) {
    profile.beginBatch();
    const std::size_t count = std::min(s.modules.size(), kMaxModules);
    for (std::size_t i = 0; i < count; ++i)
        profile.writeString("modules", std::to_string(i + 1), s.modules[i]);

    profile.writeString("main", "lastmodule", s.lastmodule);
    profile.writeString("main", "lastchip", s.lastchip);
    profile.writeString("main", "moduledir", s.moduledir);
    profile.writeString("main", "driver", s.driver);
    profile.writeInt("main", "port", port);

    for (const Flag& f : kFlags)
        profile.writeInt("options", f.key, f.cbField ? cb.*f.cbField : s.*f.settingsField);
    for (const Colour& c : kColours)
        profile.writeInt("main", c.key, static_cast<int>(s.*c.field));
    profile.writeInt("main", "overview", s.overview != 0);
    for (const FontInt& f : kFontInts) profile.writeInt("font", f.key, s.font.*f.field);
    for (const FontByte& f : kFontBytes) profile.writeInt("font", f.key, s.font.*f.field);
    profile.writeString("font", "lfFaceName", s.font.lfFaceName.substr(0, kMaxFaceName));
    return profile.commitBatch();
}

} // namespace quorvel::host
