#include "quorvel/platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <optional>

namespace quorvel::platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// "[name]" -> name; also "[name" (no closing bracket): a hand-edited file with
// that slip keeps its section.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const auto close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return trim(line);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// "key=value" -> both trimmed. Comments, section lines and lines without "="
// are no keys.
std::optional<KeyLine> keyOf(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

struct Location {
    long section = -1;     // the "[section]" line of the first section of that name
    long key = -1;         // the first line of that key in it
    long lastContent = -1; // the last non-blank line of that section
};

Location locate(const std::vector<std::string>& lines, std::string_view section,
                std::string_view key) {
    Location where;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (const auto name = sectionOf(line)) {
            if (where.section >= 0) break; // left the first matching section
            if (sameText(*name, section)) where.section = where.lastContent = long(i);
            continue;
        }
        if (where.section < 0) continue;
        if (!trim(line).empty()) where.lastContent = long(i);
        if (where.key < 0) {
            const auto kv = keyOf(line);
            if (kv && sameText(kv->key, key)) where.key = long(i);
        }
    }
    return where;
}

// The value of a key line as the profile functions read it: a value
// enclosed in a matching pair of double or single quotes loses them.
std::string_view valueOf(std::string_view line) {
    std::string_view value = keyOf(line)->value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

int parseDecimal(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint32_t n = 0; // wraps like a 32-bit conversion, never overflows
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + std::uint32_t(s[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<int>(n);
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readAll(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) result = ReadResult::Unreadable;
    char buffer[65536];
    while (result == ReadResult::Read) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = ReadResult::Unreadable;
        if (n <= 0) break;
        out.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return result;
}

// The file a path names once every symbolic link on the way is followed; the
// path itself when it is no link (or names nothing yet).
std::string linkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || std::size_t(n) >= link.size()) break;
        link.resize(std::size_t(n));
        const std::size_t slash = path.find_last_of('/');
        path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

bool writeAt(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Without a temporary file a crash can leave a mix of old and new; what
// can be done is done: the space is reserved before a byte changes, and a
// write that fails puts the old contents back.
bool writeInPlace(const std::string& path, const std::string& content, std::string& error) {
    std::string old;
    if (readAll(path, old) != ReadResult::Read) {
        error = "the file could not be read";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (content.size() > old.size()) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(content.size()));
        // A file system that cannot reserve (EOPNOTSUPP, EINVAL) is written without.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            error = std::strerror(reserved);
            (void)::ftruncate(fd, off_t(old.size()));
            ::close(fd);
            return false;
        }
    }
    bool ok = writeAt(fd, content) && ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        error = std::strerror(errno);
        (void)(writeAt(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0);
    }
    ok = ::close(fd) == 0 && ok;
    return ok;
}

} // namespace

ProfileStore::Lines ProfileStore::load() const {
    Lines lines;
    std::string content;
    const ReadResult read = readAll(m_path, content);
    lines.complete = read != ReadResult::Unreadable;
    if (read != ReadResult::Read) return lines;
    // An editor's byte-order mark is no part of the first line: left there,
    // it would hide the first section.
    std::size_t start = 0;
    if (content.starts_with(kUtf8Bom)) {
        lines.bom = true;
        start = kUtf8Bom.size();
    }
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = content.size();
        std::string line = content.substr(start, end - start);
        // Every CR before a line end goes, on the last line too: a line that
        // kept one would read differently once a rewrite put a line after it.
        if (!line.empty() && line.back() == '\r') {
            while (!line.empty() && line.back() == '\r') line.pop_back();
            if (lines.text.empty() && !last) lines.crlf = true;
        }
        lines.text.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool ProfileStore::store(const Lines& lines) const {
    m_error.clear();
    if (!lines.complete) { // rewriting would lose what could not be read
        struct stat st {};
        m_error = ::stat(m_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "it is a folder" : "the file could not be read";
        return false;
    }
    std::string content(lines.bom ? kUtf8Bom : std::string_view());
    const char* eol = lines.crlf ? "\r\n" : "\n";
    for (const std::string& line : lines.text) content.append(line).append(eol);

    // A link is written through: the file it names changes, the link stays.
    const std::string target = linkTarget(m_path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        m_error = "the file is read-only";
        return false;
    }
    // The temporary file sits beside the target so that the rename stays on
    // one file system and replaces the file in one step.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int error = errno;
        // A folder the user may not write to, holding a file they may: the
        // profile functions write such a file, so do it in place.
        if (exists && (error == EACCES || error == EPERM)) return writeInPlace(target, content, m_error);
        m_error = std::strerror(error);
        return false;
    }
    ::fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, content);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        m_error = std::strerror(errno);
        ::unlink(temp.c_str());
    }
    return ok;
}

bool ProfileStore::update(Lines& lines, std::string_view section, std::string_view key,
                          std::string_view value) {
    if (section.empty() || key.empty()) return false;
    if (section.find_first_of("\r\n]") != std::string_view::npos) return false;
    if (key.find_first_of("\r\n=") != std::string_view::npos) return false;
    if (key.front() == ';' || key.front() == '[') return false;
    value = value.substr(0, value.find_first_of("\r\n"));

    const Location where = locate(lines.text, section, key);
    if (where.key >= 0) {
        std::string& line = lines.text[std::size_t(where.key)];
        line = std::string(keyOf(line)->key) + "=" + std::string(value);
    } else if (where.section >= 0) {
        lines.text.insert(lines.text.begin() + where.lastContent + 1,
                          std::string(key) + "=" + std::string(value));
    } else {
        lines.text.push_back("[" + std::string(section) + "]");
        lines.text.push_back(std::string(key) + "=" + std::string(value));
    }
    return true;
}

std::string ProfileStore::getString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
    const Lines loaded = m_inBatch ? Lines{} : load();
    const std::vector<std::string>& lines = m_inBatch ? m_batch.text : loaded.text;
    const Location where = locate(lines, section, key);
    if (where.key < 0) return std::string(def);
    return std::string(valueOf(lines[std::size_t(where.key)]));
}

int ProfileStore::getInt(std::string_view section, std::string_view key, int def) const {
    const Lines loaded = m_inBatch ? Lines{} : load();
    const std::vector<std::string>& lines = m_inBatch ? m_batch.text : loaded.text;
    const Location where = locate(lines, section, key);
    if (where.key < 0) return def;
    return parseDecimal(valueOf(lines[std::size_t(where.key)]));
}

bool ProfileStore::writeString(std::string_view section, std::string_view key,
                               std::string_view value) {
    if (m_inBatch) {
        const bool ok = update(m_batch, section, key, value);
        if (!ok) m_batchFailed = true;
        return ok;
    }
    Lines lines = load();
    if (!update(lines, section, key, value)) {
        m_error = "the section or key cannot be stored";
        return false;
    }
    return store(lines);
}

bool ProfileStore::writeInt(std::string_view section, std::string_view key, int value) {
    return writeString(section, key, std::to_string(value));
}

void ProfileStore::beginBatch() {
    m_batch = load();
    m_inBatch = true;
    m_batchFailed = false;
}

bool ProfileStore::commitBatch() {
    if (!m_inBatch) return true;
    m_inBatch = false;
    if (m_batchFailed) m_error = "the section or key cannot be stored";
    const bool ok = !m_batchFailed && store(m_batch);
    m_batch = Lines{};
    return ok;
}

} // namespace quorvel::platform
