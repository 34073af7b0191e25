// What keeps a board safe around the device commands: one process per board
// (an advisory lock on the port's device file, or on the virtual board's
// store folder), the power-down a signal or the end of a session asks for,
// and how a cancelled command is told.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "quorvel/host/services.h"
#include "quorvel/platform/process_lock.h"

namespace quorvel::platform {
struct PortSettings;
struct SystemPaths;
}

namespace quorvel::host {

class Host;

// The lock that stands for the board the settings reach ([port] access):
// sim: <store>/board.lock ([board] store of the file the virtual board reads,
// relative to cwd, virtual-chips by default); ppdev: the device file ([port]
// device, else the /dev/parportN listed at the port base); direct: a lock
// file for the port base in the lock folder. nullopt when no device is listed
// for the port (the driver says so itself, and nothing can reach the board).
// The host's form takes its settings().port and the base its driver has, or
// will get from [main] port.
std::optional<platform::LockPlace> boardLockPlace(const platform::PortSettings& port, std::uint16_t base,
                                                  const std::string& cwd, const platform::SystemPaths& system);
std::optional<platform::LockPlace> boardLockPlace(Host& host);

inline constexpr const char* kBoardLockName = "board.lock";

// "the board is busy: quorvel-cli write (process 1234) is using it"
std::string boardBusyText(const platform::LockHolder& holder);

// The board's lock for as long as the object lives.
class BoardClaim {
public:
    enum class Outcome { Held, Busy, Stopped };

    // command: how the holder is named to others ("quorvel-cli write").
    // Without keepWaiting a busy board gives Busy at once; with it the claim
    // waits while keepWaiting() is true (Stopped when it turns false),
    // onBusy telling, once, who it waits for. A lock that cannot be opened at
    // all counts as held: the driver will say what is wrong with the port.
    Outcome claim(Host& host, const std::string& command, const std::function<bool()>& keepWaiting = {},
                  const std::function<void(const platform::LockHolder&)>& onBusy = {});
    void release() { m_lock.release(); }
    const platform::LockHolder& holder() const { return m_lock.holder(); }

private:
    platform::ProcessLock m_lock;
};

// The driver's reset word: data driver off, every supply off, the lowest
// voltages. Nothing without a bound driver. For a stop outside a device
// command (between commands, while waiting, after a signal): a module powers
// the board down itself at the end of each command.
void powerDownBoard(Host& host);

// "cancelled at 42% (0x3400)": where the progress bar stood when the cancel
// was answered.
std::string cancelledText(const ProgressCancel& cancel);

}  // namespace quorvel::host
