#include "quorvel/host/board_guard.h"

#include <cstdio>

#include "quorvel/host/driver_binding.h"
#include "quorvel/host/host.h"
#include "quorvel/platform/parport_inventory.h"
#include "quorvel/platform/port_settings.h"
#include "quorvel/platform/profile.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

std::optional<platform::LockPlace> boardLockPlace(const platform::PortSettings& port, std::uint16_t base,
                                                  const std::string& cwd, const platform::SystemPaths& system) {
    const std::string access = port.accessUsed();
    if (access == "sim") {
        // Where the virtual board keeps its chips: its own section of the
        // file it reads, as it takes it.
        std::string store = platform::ProfileStore(port.iniPath).getString("board", "store");
        if (store.empty()) store = "virtual-chips";
        if (store[0] != '/') store = cwd + "/" + store;
        return platform::folderLockPlace(store, kBoardLockName);
    }
    if (access == "direct") return platform::folderLockPlace(platform::lockFolder(), "quorvel-port-" + platform::hexAddress(base) + ".lock");
    std::string device = port.device;
    if (device.empty()) {
        for (const platform::ParportEntry& entry : platform::listParports(system))
            if (entry.base == base) device = entry.devicePath;
    }
    if (device.empty()) return std::nullopt;
    return platform::deviceLockPlace(device);
}

std::optional<platform::LockPlace> boardLockPlace(Host& host) {
    // The bound driver's base, which a port chosen in this session may have
    // changed; before the binding, the one the driver will get.
    const std::uint16_t base =
        host.driverBound() ? host.portadr() : acceptedPort(host.profile().getInt("main", "port", kDefaultPort));
    return boardLockPlace(host.settings().port, base, host.cwd(), platform::SystemPaths{});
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
