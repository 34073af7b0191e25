#include "quorvel/host/board_guard.h"

#include <cctype>
#include <cstdio>

#include "quorvel/host/driver_binding.h"
#include "quorvel/host/host.h"
#include "quorvel/platform/parport_inventory.h"
#include "quorvel/platform/profile.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {


}  // namespace

std::optional<platform::LockPlace> boardLockPlace(const platform::ProfileStore& ini, const std::string& cwd,
                                                  const platform::SystemPaths& system) {
    std::string access = platform::lowerCase(ini.getString("port", "access", "ppdev"));
    if (access.empty()) access = "ppdev";
    const std::uint16_t base = acceptedPort(ini.getInt("main", "port", kDefaultPort));
    if (access == "sim") {
        // As the virtual board takes its [board] store.
        std::string store = ini.getString("board", "store");
        if (store.empty()) store = "virtual-chips";
        if (store[0] != '/') store = cwd + "/" + store;
        return platform::folderLockPlace(store, kBoardLockName);
    }
    if (access == "direct") return platform::folderLockPlace(platform::lockFolder(), "quorvel-port-" + platform::hexAddress(base) + ".lock");
    std::string device = ini.getString("port", "device");
    if (device.empty()) {
        for (const platform::ParportEntry& port : platform::listParports(system))
            if (port.base == base) device = port.devicePath;
    }
    if (device.empty()) return std::nullopt;
    return platform::deviceLockPlace(device);
}

std::optional<platform::LockPlace> boardLockPlace(Host& host) {
    return boardLockPlace(host.profile(), host.cwd(), platform::SystemPaths{});
}

std::string boardBusyText(const platform::LockHolder& holder) {
    if (holder.pid <= 0) return "the board is busy: another process is using it";
    const std::string who = holder.command.empty() ? std::string("a process") : holder.command;
    return "the board is busy: " + who + " (process " + std::to_string(holder.pid) + ") is using it";
}

BoardClaim::Outcome BoardClaim::claim(Host& host, const std::string& command,
                                      const std::function<bool()>& keepWaiting,
                                      const std::function<void(const platform::LockHolder&)>& onBusy) {
    const std::optional<platform::LockPlace> place = boardLockPlace(host);
    if (!place) return Outcome::Held;
    switch (m_lock.take(*place, command, keepWaiting, onBusy)) {
    case platform::ProcessLock::Status::Busy: return Outcome::Busy;
    case platform::ProcessLock::Status::Interrupted: return Outcome::Stopped;
    default: return Outcome::Held;
    }
}

void powerDownBoard(Host& host) {
    if (host.driverBound() && host.cb().bdport) host.cb().bdport(0x0000);
}

std::string cancelledText(const ProgressCancel& cancel) {
    const std::uint64_t percent = cancel.end ? std::uint64_t(cancel.position) * 100 / cancel.end : 0;
    char text[64];
    std::snprintf(text, sizeof text, "cancelled at %u%% (0x%X)", unsigned(percent), unsigned(cancel.position));
    return text;
}

}  // namespace quorvel::host
