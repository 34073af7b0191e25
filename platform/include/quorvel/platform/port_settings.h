// Section "port" of the settings file, and the file it came from. The host
// reads them once and hands them here; the port driver, which links this
// same library, takes them from here rather than reading a file of its own,
// so that the file the user named (--ini) is the one every part uses. The
// driver's exports stay as they are.
#pragma once

#include <optional>
#include <string>

#include "quorvel/platform/profile.h"

namespace quorvel::platform {

struct PortSettings {
    std::string access;       // lower case, as written; empty when not given
    bool accessGiven = false; // the key is in the file (possibly empty)
    std::string device;       // [port] device: another ppdev device
    std::string iniPath;      // the file read; the virtual board reads its [board] there

    // What the driver opens: ppdev unless the file says otherwise.
    std::string accessUsed() const { return access.empty() ? std::string("ppdev") : access; }
    bool virtualBoard() const { return accessUsed() == "sim"; }
};

// The one reader of section "port".
PortSettings readPortSettings(const ProfileStore& ini);

// What the host read, for the driver it binds next; nullopt before any host
// handed settings (a driver loaded on its own reads ./quorvel.ini).
void handPortSettings(const PortSettings& settings);
std::optional<PortSettings> handedPortSettings();
void forgetHandedPortSettings();

} // namespace quorvel::platform
