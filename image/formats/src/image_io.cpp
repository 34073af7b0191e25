// Reading and writing image files: the size limits, the one-line messages,
// and where a save goes (links, devices); the file itself is replaced in one
// step by the platform's replaceFile.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quorvel/image/image_formats.h"
#include "quorvel/platform/file_replace.h"
#include "record_lines.h"

namespace quorvel::image {

namespace {

std::string baseName(const std::string& path) {
    if (path == kStandardStream) return "standard input";
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

LoadResult loadError(std::string text) {
    LoadResult result;
    result.error = std::move(text);
    return result;
}

SaveResult saveError(const std::string& path, const std::string& what) {
    return SaveResult{false, "Can't write " + (path == kStandardStream ? std::string("standard output") : baseName(path)) +
                                 ": " + what};
}

// Closes the descriptor on every way out (standard input stays open).
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd > STDIN_FILENO) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Appends up to limit more bytes to out; false on a read error. The buffer
// grows with what arrives (expected: what the file says it holds), not with limit.
bool readUpTo(int fd, std::size_t limit, std::string& out, std::size_t expected = 0) {
    const std::size_t start = out.size();
    std::size_t room = std::min(limit, std::max<std::size_t>(expected + 1, 64 * 1024));
    out.resize(start + room);
    std::size_t got = 0;
    while (got < limit) {
        if (got == room) {
            room = std::min(limit, room * 2);
            out.resize(start + room);
        }
        const ssize_t n = ::read(fd, out.data() + start + got, room - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += std::size_t(n);
    }
    out.resize(start + got);
    return true;
}

// Reads and drops count bytes (a raw file's bytes below the offset); false
// on a read error. At the end of the file early: true, skipped tells how many.
bool skipBytes(int fd, std::uint64_t count, std::uint64_t& skipped) {
    char buffer[64 * 1024];
    skipped = 0;
    while (skipped < count) {
        const ssize_t n = ::read(fd, buffer, std::size_t(std::min<std::uint64_t>(sizeof buffer, count - skipped)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        skipped += std::uint64_t(n);
    }
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Why a file could not be opened, in words a user knows.
std::string whyNot(int error) {
    switch (error) {
    case ENOENT: return "not found";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a folder";
    case ENOTDIR: return "a part of its path is not a folder";
    case ELOOP: return "too many symbolic links";
    default: return std::strerror(error);
    }
}

LoadResult cantOpen(const std::string& path, int error) {
    return loadError("Can't open file: " + baseName(path) + " (" + whyNot(error) + ")");
}

// A raw image is the chip byte for byte: content holds the file's first
// chipSize + 1 bytes (all of it when shorter).
LoadResult rawImage(const std::string& path, const std::string& content, const struct stat& info,
                    std::uint32_t chipSize, LongRawFile longRaw) {
    const std::string name = baseName(path);
    const std::string chip = std::to_string(chipSize);
    if (content.empty()) return loadError(name + " is empty; the chip has " + chip + " bytes");
    if (content.size() < chipSize)
        return loadError(name + " has " + std::to_string(content.size()) + " bytes, fewer than the chip's " + chip);
    LoadResult result;
    result.format = ImageFormat::Raw;
    if (content.size() > chipSize) {
        // A pipe (or a file that grows while read) tells no size.
        const bool sized = S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > chipSize;
        const std::string longer =
            sized ? name + " has " + std::to_string(info.st_size) + " bytes, more than the chip's " + chip
                  : name + " has more bytes than the chip's " + chip;
        result.longerThanChip = true;
        if (longRaw == LongRawFile::Refuse) {
            result.error = longer;
            return result;
        }
        result.notice = longer + ": only the first " + chip + " bytes were loaded, the rest was left out";
    }
    result.ok = true;
    result.bytes.assign(content.begin(), content.begin() + chipSize);
    result.dataBytes = chipSize;
    return result;
}

LoadResult loadFrom(const std::string& path, std::uint32_t chipSize, std::uint8_t emptyByte,
                    std::optional<ImageFormat> format, LongRawFile longRaw, const ReadOptions& read) {
    const bool standardInput = path == kStandardStream;
    Fd fd(standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return cantOpen(path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return cantOpen(path, errno);
    if (S_ISDIR(info.st_mode)) return cantOpen(path, EISDIR);

    // What has been read so far; no seeking, so that pipes work too.
    std::string content;
    if (!format && !standardInput) format = formatFromName(path);
    if (!format) {
        if (!readUpTo(fd.get(), 4096, content)) return cantOpen(path, errno);
        format = formatFromContents(content);
    }
    const bool raw = *format == ImageFormat::Raw;
    if (raw && read.offset != 0) {
        // A raw file's addresses are its byte positions: the first offset
        // bytes lie below chip address 0.
        const std::uint64_t skipped = std::min<std::uint64_t>(content.size(), read.offset);
        content.erase(0, std::size_t(skipped));
        std::uint64_t more = 0;
        if (skipped < read.offset && !skipBytes(fd.get(), read.offset - skipped, more)) return cantOpen(path, errno);
        if (skipped + more < read.offset)
            return loadError(baseName(path) + " has " + std::to_string(skipped + more) +
                             " bytes, none at or above the offset " + detail::hexText(read.offset));
        if (S_ISREG(info.st_mode)) info.st_size -= off_t(read.offset);
    }
    if (!raw && S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > kMaxTextImageFile)
        return loadError(baseName(path) + ": " + std::to_string(info.st_size) + " bytes is too large for a " +
                         std::string(formatName(*format)) + " image (at most " + std::to_string(kMaxTextImageFile) +
                         ")");
    // One byte more than is used tells a longer file (or pipe) from one that fits.
    const std::size_t limit = (raw ? std::size_t(chipSize) : std::size_t(kMaxTextImageFile)) + 1;
    if (content.size() < limit) {
        const std::uint64_t left = S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > content.size()
                                       ? std::uint64_t(info.st_size) - content.size()
                                       : 0;
        if (!readUpTo(fd.get(), limit - content.size(), content, std::size_t(std::min<std::uint64_t>(left, limit))))
            return cantOpen(path, errno);
    }

    if (raw) return rawImage(path, content, info, chipSize, longRaw);
    if (content.size() > kMaxTextImageFile)
        return loadError(baseName(path) + ": too large for a " + std::string(formatName(*format)) + " image (at most " +
                         std::to_string(kMaxTextImageFile) + " bytes)");

    LoadResult result = *format == ImageFormat::IntelHex ? parseIntelHex(content, chipSize, emptyByte, read)
                                                         : parseSRecord(content, chipSize, emptyByte, read);
    if (!result.ok) result.error = baseName(path) + ": " + result.error;
    return result;
}

}  // namespace

std::string addressText(std::uint64_t address) { return detail::hexText(address); }

std::string streamName(const std::string& path, bool output) {
    if (path != kStandardStream) return path;
    return output ? "standard output" : "standard input";
}

LoadResult loadImage(const std::string& path, std::uint32_t chipSize, std::uint8_t emptyByte,
                     std::optional<ImageFormat> format, LongRawFile longRaw, const ReadOptions& read) {
    try {
        return loadFrom(path, chipSize, emptyByte, format, longRaw, read);
    } catch (const std::bad_alloc&) {
        LoadResult result = detail::outOfMemory(chipSize);
        result.error = baseName(path) + ": " + result.error;
        return result;
    }
}

// Where a save really goes: the target of a symbolic link (so that the link
// survives the rename), else the path itself.
std::string saveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// A device or a pipe is written as it is: a rename would replace the node.
bool isSpecial(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

SaveResult checkSavable(const std::string& requested) {
    if (requested == kStandardStream) return SaveResult{true, {}};
    const std::string path = saveTarget(requested);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return saveError(requested, "it is a folder");
        if (::access(path.c_str(), W_OK) != 0) return saveError(requested, std::strerror(errno));
        if (isSpecial(path)) return SaveResult{true, {}};
    }
    // The replacement is made in the same folder.
    const std::string folder = folderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return saveError(requested, folder + ": " + std::strerror(errno));
    if (const int error = platform::probeFolder(folder); error != 0)
        return saveError(requested, folder + ": " + std::strerror(error));
    return SaveResult{true, {}};
}

namespace {

SaveResult saveText(const std::string& requested, std::span<const std::uint8_t> bytes, ImageFormat format,
                    std::uint32_t base) {
    if (format == ImageFormat::Raw && base != 0)
        return saveError(requested, "a raw file has no addresses for the offset " + detail::hexText(base) +
                                        " (write ihex or srec)");
    if (std::uint64_t(base) + bytes.size() > (std::uint64_t(1) << 32))
        return saveError(requested, "the offset " + detail::hexText(base) + " puts the image past 4 GiB");
    std::string text;
    if (format == ImageFormat::IntelHex) text = writeIntelHex(bytes, base);
    if (format == ImageFormat::SRecord) text = writeSRecord(bytes, base);
    const char* data = format == ImageFormat::Raw ? reinterpret_cast<const char*>(bytes.data()) : text.data();
    const std::size_t size = format == ImageFormat::Raw ? bytes.size() : text.size();
    const std::string writeError = "Error writing " + std::to_string(size) + " bytes";

    if (requested == kStandardStream) {
        if (!writeAll(STDOUT_FILENO, data, size)) return saveError(requested, writeError + " (" + std::strerror(errno) + ")");
        return SaveResult{true, {}};
    }
    const std::string path = saveTarget(requested);
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return saveError(requested, "it is a folder");
    if (exists && !S_ISREG(info.st_mode)) {
        Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        if (fd.get() < 0) return saveError(requested, std::strerror(errno));
        if (!writeAll(fd.get(), data, size)) return saveError(requested, writeError + " (" + std::strerror(errno) + ")");
        return SaveResult{true, {}};
    }
    const platform::ReplaceResult replaced = platform::replaceFile(path, std::string_view(data, size));
    if (replaced.ok()) return SaveResult{true, {}};
    const std::string why = std::strerror(replaced.error);
    return saveError(requested, replaced.step == platform::ReplaceResult::Write ? writeError + " (" + why + ")" : why);
}

}  // namespace

SaveResult saveImage(const std::string& requested, std::span<const std::uint8_t> bytes, ImageFormat format,
                     std::uint32_t base) {
    try {
        return saveText(requested, bytes, format, base);
    } catch (const std::bad_alloc&) {
        return saveError(requested, "not enough memory for the " + std::string(formatName(format)) + " text of " +
                                        std::to_string(bytes.size()) + " bytes");
    }
}

}  // namespace quorvel::image
