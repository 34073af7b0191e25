#include "quorvel/platform/port_settings.h"

#include <cctype>

namespace quorvel::platform {

namespace {

std::optional<PortSettings>& handed() {
    static std::optional<PortSettings> settings;
    return settings;
}

} // namespace

PortSettings readPortSettings(const ProfileStore& ini) {
    PortSettings settings;
    const std::string missing = "\x01";
    settings.access = ini.getString("port", "access", missing);
    settings.accessGiven = settings.access != missing;
    if (!settings.accessGiven) settings.access.clear();
    for (char& c : settings.access) c = char(std::tolower(static_cast<unsigned char>(c)));
    settings.device = ini.getString("port", "device");
    settings.iniPath = ini.path();
    return settings;
}

void handPortSettings(const PortSettings& settings) { handed() = settings; }
std::optional<PortSettings> handedPortSettings() { return handed(); }
void forgetHandedPortSettings() { handed().reset(); }

} // namespace quorvel::platform
