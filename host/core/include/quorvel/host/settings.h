// The program's settings as kept in <cwd>/quorvel.ini, and the two passes
// that read them at start-up and write them back at Exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quorvel/module_abi.h"
#include "quorvel/platform/log_font.h"
#include "quorvel/platform/port_settings.h"
#include "quorvel/platform/profile.h"

namespace quorvel::host {

inline constexpr std::size_t kMaxModules = 255;
using platform::kMaxFaceName;
// The colour of marked bytes when the ini has none: red (0x00BBGGRR), so
// that they differ from the default hex text, black.
inline constexpr std::uint32_t kDefaultHighlight = 0x0000FF;

// The editor font as stored (platform/log_font.h).
using platform::LogFont;

struct HostSettings {
    std::vector<std::string> modules; // upper-cased, at most 255, ini order
    std::string lastmodule;
    std::string lastchip;
    std::string moduledir;
    std::string driver;
    std::uint8_t conformation = 1;
    std::uint8_t markclear = 0;
    std::uint8_t readtwice = 0; // Read reads the chip twice and fails when the passes differ
    // The editor's colours, 0x00BBGGRR (ini keys adrcol, hexcol, asciicol,
    // nucol, hlcol): the text of each column, the background, marked bytes.
    std::uint32_t addressColour = 0;
    std::uint32_t hexColour = 0;
    std::uint32_t asciiColour = 0;
    std::uint32_t backgroundColour = 0xFFFFFF;
    std::uint32_t highlightColour = kDefaultHighlight;
    std::uint8_t overview = 1; // the overview strip beside the hex view is shown
    LogFont font;
    // Section "port" and the file read: the driver and the virtual board
    // get them from the host (Host::bindDriver), no part reads them again.
    platform::PortSettings port;
};

// Reads every setting (section "port", the module list, ..., the font last)
// into settings and the three option flags into cb. Returns 0, or 1 after showing
// "Warning: No modules configured" (nothing after the module list is read
// then). The port ("main" "port") is read by the driver binding.
int readSettings(const platform::ProfileStore& profile, const std::string& cwd,
                 HostSettings& settings, ControlBlock& cb);

// Writes every setting back in the fixed order, as one rewrite of the file.
// False when the file could not be written; the old file is then unchanged
// and the caller tells the user.
bool writeSettings(platform::ProfileStore& profile, const HostSettings& settings,
                   const ControlBlock& cb, std::uint16_t port);

// The default module folder: <cwd>/modules.
std::string defaultModuleDir(const std::string& cwd);

} // namespace quorvel::host
