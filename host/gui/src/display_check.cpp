#include "quorvel/gui/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quorvel::gui {

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A local X display ":N" or ":N.S" listens on /tmp/.X11-unix/XN (or the
// abstract socket of that name).
bool localXServerAnswers(const std::string& display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix" && host != "localhost") return true; // remote: let Qt try
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    for (bool abstract : {false, true}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::strncpy(addr.sun_path + offset, path.c_str(), sizeof(addr.sun_path) - 1 - offset);
        const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
        ::close(fd);
        if (ok) return true;
    }
    return false;
}

} // namespace

std::string missingDisplayReason()
{
    const std::string platform = env("QT_QPA_PLATFORM");
    if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
        return {}; // offscreen, vnc, ...: no display needed
    if (!env("WAYLAND_DISPLAY").empty() && platform.rfind("xcb", 0) != 0) return {};
    const std::string display = env("DISPLAY");
    if (display.empty()) return "no display: DISPLAY is not set (try: xvfb-run scripts/run)";
    if (!localXServerAnswers(display)) return "no display: cannot connect to X display " + display + " (try: xvfb-run scripts/run)";
    return {};
}

} // namespace quorvel::gui
