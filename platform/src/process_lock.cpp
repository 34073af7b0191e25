#include "quorvel/platform/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::platform {

namespace {

std::string holderText(long pid, const std::string& command) {
    std::string line = std::to_string(pid) + " ";
    for (char c : command) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line + "\n";
}

bool writeAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= std::size_t(n);
    }
    return true;
}

std::string writableFolder(const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? folder : std::string();
}

}  // namespace

LockHolder readLockHolder(const LockPlace& place) {
    std::ifstream in(place.holderFile);
    LockHolder holder;
    std::string line;
    if (!std::getline(in, line)) return holder;
    std::istringstream words(line);
    if (!(words >> holder.pid) || holder.pid <= 0) return {};
    std::getline(words >> std::ws, holder.command);
    return holder;
}

ProcessLock::Status ProcessLock::take(const LockPlace& place, const std::string& command,
                                      const std::function<bool()>& keepWaiting,
                                      const std::function<void(const LockHolder&)>& onBusy) {
    release();
    m_place = place;
    m_holder = {};
    m_error.clear();
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (place.create) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(place.lockFile).parent_path(), ignored);
        flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY;
    }
    const int fd = ::open(place.lockFile.c_str(), flags, 0666);
    if (fd < 0) {
        m_error = place.lockFile + ": " + std::strerror(errno);
        return Status::Failed;
    }
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {
            m_error = place.lockFile + ": " + std::strerror(error);
            ::close(fd);
            return Status::Failed;
        }
        m_holder = readLockHolder(place);
        if (!keepWaiting) {
            ::close(fd);
            return Status::Busy;
        }
        if (!told && onBusy) onBusy(m_holder);
        told = true;
        if (!keepWaiting()) {
            ::close(fd);
            return Status::Interrupted;
        }
        // Short naps rather than a blocking flock: a signal that comes just
        // before a blocking call would not wake it.
        const timespec nap{0, 100 * 1000 * 1000};
        ::nanosleep(&nap, nullptr);
    }
    m_fd = fd;
    m_holder = {long(::getpid()), command};
    record(command);
    return Status::Held;
}

void ProcessLock::record(const std::string& command) {
    const std::string text = holderText(long(::getpid()), command);
    if (m_place.holderFile == m_place.lockFile) {
        if (::ftruncate(m_fd, 0) == 0) (void)::pwrite(m_fd, text.data(), text.size(), 0);
        return;
    }
    const int fd = ::open(m_place.holderFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;  // the lock holds without its record; a second process names no holder
    (void)writeAll(fd, text);
    ::close(fd);
}

void ProcessLock::release() {
    if (m_fd < 0) return;
    if (m_place.holderFile == m_place.lockFile)
        (void)::ftruncate(m_fd, 0);
    else
        ::unlink(m_place.holderFile.c_str());
    ::close(m_fd);  // lets go of the lock
    m_fd = -1;
}

std::string lockFolder() {
    if (std::string root = writableFolder("/run/lock"); !root.empty()) return root;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

LockPlace deviceLockPlace(const std::string& device, const std::string& lockRoot) {
    const std::string root = lockRoot.empty() ? lockFolder() : lockRoot;
    const std::string name = std::filesystem::path(device).filename().string();
    return {device, root + "/quorvel-" + name + ".holder", false};
}

LockPlace folderLockPlace(const std::string& folder, const std::string& name) {
    const std::string file = folder + "/" + name;
    return {file, file, true};
}

}  // namespace quorvel::platform
