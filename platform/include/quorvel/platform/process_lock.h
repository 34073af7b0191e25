// An advisory lock (flock) that one process holds on a shared thing, such as
// a parallel port's device file or the virtual board's store folder, for as
// long as it works on it; with a small record of the holder (process id and
// command) so that a second process can say who has it. The kernel drops the
// lock when the holder ends, however it ends.
#pragma once

#include <functional>
#include <string>

namespace quorvel::platform {

struct LockPlace {
    std::string lockFile;    // the file locked
    std::string holderFile;  // where the holder is recorded; may be lockFile itself
    bool create = false;     // make lockFile (and its folder) when missing
};

struct LockHolder {
    long pid = 0;         // 0: not known (the record is missing or being written)
    std::string command;  // as the holder gave it
};

// The holder recorded at a place (pid 0 when there is no record).
LockHolder readLockHolder(const LockPlace& place);

class ProcessLock {
public:
    enum class Status {
        Held,         // this process holds it now
        Busy,         // another one does (holder() names it)
        Interrupted,  // waiting, and keepWaiting said stop
        Failed,       // the lock file cannot be opened or locked (error())
    };

    ProcessLock() = default;
    ~ProcessLock() { release(); }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock at place and records this process with command. Without
    // keepWaiting a busy lock gives Busy at once; with it the lock is tried
    // again about ten times a second for as long as keepWaiting() is true,
    // onBusy being called once, with the holder, before the first wait.
    Status take(const LockPlace& place, const std::string& command,
                const std::function<bool()>& keepWaiting = {},
                const std::function<void(const LockHolder&)>& onBusy = {});
    // Clears the record and lets go. Nothing when not held.
    void release();

    bool held() const { return m_fd >= 0; }
    const LockHolder& holder() const { return m_holder; }
    const std::string& error() const { return m_error; }

private:
    void record(const std::string& command);

    int m_fd = -1;
    LockPlace m_place;
    LockHolder m_holder;
    std::string m_error;
};

// /run/lock, or the temporary folder when that cannot be written.
std::string lockFolder();
// A device file (/dev/parport0) is locked itself; its holder record lies in
// lockFolder(), as quorvel-<name>.holder. lockRoot: for tests.
LockPlace deviceLockPlace(const std::string& device, const std::string& lockRoot = {});
// A folder is locked by <folder>/<name>, which also holds the record.
LockPlace folderLockPlace(const std::string& folder, const std::string& name);

}  // namespace quorvel::platform
