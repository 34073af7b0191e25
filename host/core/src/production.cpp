#include "quorvel/host/production.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace quorvel::host {

namespace {

struct FormatName {
    const char* name;
    SerialFormat::Kind kind;
};
constexpr FormatName kFormats[] = {
    {"le16", SerialFormat::Kind::Le16}, {"be16", SerialFormat::Kind::Be16}, {"le32", SerialFormat::Kind::Le32},
    {"be32", SerialFormat::Kind::Be32}, {"bcd4", SerialFormat::Kind::Bcd4}, {"bcd8", SerialFormat::Kind::Bcd8},
};

std::optional<std::uint64_t> decimal(const std::string& text) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::optional<std::uint32_t> address(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos ||
        digits.size() > (hex ? 8u : 10u))
        return std::nullopt;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(value);
}

std::string hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (u < 0x20) out += "\\u00" + hex(u, 2);
        else out += c;
    }
    return out + "\"";
}

// The whole buffer in one write: a line of a shared log is never torn.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// An exclusive flock on path, held while the object lives.
class FileLock {
public:
    explicit FileLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing lets the lock go
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

std::optional<std::uint64_t> readState(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        if (errno == ENOENT) return std::optional<std::uint64_t>(UINT64_MAX);  // none yet
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    unsigned long long next = 0;
    const int got = std::fscanf(file, "next %llu", &next);
    std::fclose(file);
    if (got != 1) {
        error = path + ": not a serial state file (it holds no \"next N\" line)";
        return std::nullopt;
    }
    return std::uint64_t(next);
}

}  // namespace

std::optional<SerialFormat> parseSerialFormat(const std::string& text) {
    for (const FormatName& format : kFormats)
        if (text == format.name) return SerialFormat{format.kind, 0};
    if (text.rfind("ascii:", 0) == 0)
        if (const std::optional<std::uint64_t> digits = decimal(text.substr(6)); digits && *digits >= 1 && *digits <= 20)
            return SerialFormat{SerialFormat::Kind::Ascii, unsigned(*digits)};
    return std::nullopt;
}

std::size_t serialLength(const SerialFormat& format) {
    switch (format.kind) {
    case SerialFormat::Kind::Le16: case SerialFormat::Kind::Be16: case SerialFormat::Kind::Bcd4: return 2;
    case SerialFormat::Kind::Le32: case SerialFormat::Kind::Be32: case SerialFormat::Kind::Bcd8: return 4;
    case SerialFormat::Kind::Ascii: return format.digits;
    }
    return 0;
}

std::optional<std::vector<std::uint8_t>> serialBytes(const SerialFormat& format, std::uint64_t number) {
    using Kind = SerialFormat::Kind;
    const std::size_t length = serialLength(format);
    std::vector<std::uint8_t> bytes(length);
    switch (format.kind) {
    case Kind::Le16: case Kind::Be16: case Kind::Le32: case Kind::Be32: {
        if (length < 8 && number >> (8 * length) != 0) return std::nullopt;
        const bool little = format.kind == Kind::Le16 || format.kind == Kind::Le32;
        for (std::size_t i = 0; i < length; ++i) bytes[little ? i : length - 1 - i] = std::uint8_t(number >> (8 * i));
        return bytes;
    }
    case Kind::Bcd4: case Kind::Bcd8: {
        // Packed BCD, the most significant pair of digits first.
        for (std::size_t i = length; i-- > 0;) {
            bytes[i] = std::uint8_t(number % 10 | (number / 10 % 10) << 4);
            number /= 100;
        }
        if (number != 0) return std::nullopt;
        return bytes;
    }
    case Kind::Ascii: {
        for (std::size_t i = length; i-- > 0;) {
            bytes[i] = std::uint8_t('0' + number % 10);
            number /= 10;
        }
        if (number != 0) return std::nullopt;
        return bytes;
    }
    }
    return std::nullopt;
}

std::string serialText(const SerialFormat& format, std::uint64_t number) {
    using Kind = SerialFormat::Kind;
    const int digits = format.kind == Kind::Bcd4 ? 4 : format.kind == Kind::Bcd8 ? 8
                       : format.kind == Kind::Ascii ? int(format.digits) : 6;
    char text[32];
    std::snprintf(text, sizeof text, "%0*llu", digits, static_cast<unsigned long long>(number));
    return text;
}

std::optional<SerialNumbering> parseSerialNumbering(const std::string& text) {
    const std::size_t first = text.find(':');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t second = text.find(':', first + 1);
    const std::optional<std::uint32_t> at = address(text.substr(0, first));
    const std::optional<std::uint64_t> start =
        decimal(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    const std::optional<std::uint64_t> step =
        second == std::string::npos ? std::optional<std::uint64_t>(1) : decimal(text.substr(second + 1));
    if (!at || !start || !step || *step == 0) return std::nullopt;
    return SerialNumbering{*at, *start, *step};
}

std::optional<std::vector<std::uint8_t>> withSerial(std::vector<std::uint8_t> image, const SerialNumbering& numbering,
                                                    const SerialFormat& format, std::uint64_t number) {
    const std::optional<std::vector<std::uint8_t>> bytes = serialBytes(format, number);
    if (!bytes || numbering.address > image.size() || image.size() - numbering.address < bytes->size()) return std::nullopt;
    std::copy(bytes->begin(), bytes->end(), image.begin() + numbering.address);
    return image;
}

std::optional<std::uint64_t> SerialCounter::peek() const {
    std::string error;
    return readState(m_state, error);
}

std::optional<std::uint64_t> SerialCounter::take(const SerialNumbering& numbering) {
    const FileLock lock(m_state + ".lock");
    if (!lock.held()) {
        m_error = m_state + ".lock: " + std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::uint64_t> next = readState(m_state, m_error);
    if (!next) return std::nullopt;
    if (*next == UINT64_MAX) next = numbering.start;
    // The new state is complete on disk before it replaces the old one.
    const std::string temporary = m_state + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string text = "next " + std::to_string(*next + numbering.step) + "\n";
    const bool written = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written || ::rename(temporary.c_str(), m_state.c_str()) != 0) {
        m_error = m_state + ": cannot be written (" + std::strerror(errno) + ")";
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return next;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string jsonLine(const ChipRecord& r) {
    std::string line = "{\"time\":" + jsonString(r.time);
    if (!r.board.empty()) line += ",\"board\":" + jsonString(r.board);
    line += ",\"chip_number\":" + std::to_string(r.chip);
    line += ",\"image\":" + jsonString(r.image) + ",\"image_crc32\":\"" + hex(r.imageCrc32, 8) + "\"";
    line += ",\"module\":" + jsonString(r.module) + ",\"chip\":" + jsonString(r.chipName);
    line += ",\"identifier\":" + (r.identifier ? "\"" + hex(*r.identifier, 8) + "\"" : std::string("null"));
    line += ",\"serial\":" + (r.serial ? std::to_string(*r.serial) : std::string("null"));
    line += ",\"written_crc32\":\"" + hex(r.chipCrc32, 8) + "\"";
    line += ",\"result\":" + jsonString(r.passed ? "passed" : "failed");
    if (!r.passed) line += ",\"reason\":" + jsonString(r.result);
    if (r.failAddress) line += ",\"fail_address\":\"" + hex(*r.failAddress, 8) + "\"";
    if (r.expected) line += ",\"expected\":\"" + hex(*r.expected, 2) + "\"";
    if (r.found) line += ",\"found\":\"" + hex(*r.found, 2) + "\"";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.seconds);
    return line + ",\"seconds\":" + seconds + "}";
}

namespace {
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}
}  // namespace

std::string resultLine(const ChipRecord& r) {
    std::string line = (r.board.empty() ? std::string() : r.board + ": ") + "chip " + std::to_string(r.chip) + ": " +
                       (r.passed ? "passed" : "failed (" + r.result + ")");
    if (r.serial) line += ", serial " + r.serialText;
    return line + ", CRC-32 " + hex(r.chipCrc32, 8) + ", " + secondsText(r.seconds);
}

std::string summaryLine(const ProductionSummary& s) {
    const unsigned total = s.passed + s.failed;
    return std::to_string(total) + (total == 1 ? " chip: " : " chips: ") + std::to_string(s.passed) + " passed, " +
           std::to_string(s.failed) + " failed, " + secondsText(s.seconds);
}

std::string appendLogLine(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return path + ": " + std::strerror(errno);
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    const bool ok = writeAll(fd, line + "\n") && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    return ok ? std::string() : path + ": cannot be written (" + std::strerror(saved) + ")";
}

ProductionSummary runProduction(const ProductionPlan& plan, const ProductionHooks& hooks) {
    ProductionSummary summary;
    const double begin = plan.seconds();
    SerialCounter counter(plan.stateFile);
    const std::uint32_t imageCrc = plan.crc32(plan.image);
    bool lastFailed = false;
    for (unsigned chip = 1; plan.count == 0 || chip <= plan.count; ++chip) {
        if (hooks.stopRequested() || !hooks.nextChip(chip, lastFailed) || hooks.stopRequested()) break;
        ChipRecord record;
        record.chip = chip;
        record.board = plan.board;
        record.image = plan.imageFile;
        record.imageCrc32 = imageCrc;
        record.module = plan.module;
        record.chipName = plan.chipName;
        std::vector<std::uint8_t> bytes = plan.image;
        if (plan.serial) {
            // Taken before the chip is written: a chip stopped half way
            // may carry the number, so it is never handed out again.
            const std::optional<std::uint64_t> number = counter.take(*plan.serial);
            if (!number) {
                hooks.tell("serial numbers: " + counter.error() + "; the run stops");
                summary.error = true;
                break;
            }
            std::optional<std::vector<std::uint8_t>> patched = withSerial(bytes, *plan.serial, plan.serialFormat, *number);
            if (!patched) {
                hooks.tell("serial " + std::to_string(*number) + " does not fit its format or the image; the run stops");
                summary.error = true;
                break;
            }
            bytes = std::move(*patched);
            record.serial = number;
            record.serialText = serialText(plan.serialFormat, *number);
        }
        record.chipCrc32 = plan.crc32(bytes);
        const double start = plan.seconds();
        const ChipOutcome outcome = hooks.program(bytes);
        record.seconds = plan.seconds() - start;
        record.time = utcNow();
        record.passed = outcome.passed;
        record.result = outcome.passed ? "passed" : outcome.result;
        record.identifier = outcome.identifier;
        record.failAddress = outcome.failAddress;
        record.expected = outcome.expected;
        record.found = outcome.found;
        (outcome.passed ? summary.passed : summary.failed) += 1;
        lastFailed = !outcome.passed;
        hooks.tell(resultLine(record));
        if (!plan.logFile.empty())
            if (const std::string error = appendLogLine(plan.logFile, jsonLine(record)); !error.empty()) {
                hooks.tell("log: " + error + "; the run stops");
                summary.error = true;
                break;
            }
        if (outcome.stopped) break;
    }
    summary.seconds = plan.seconds() - begin;
    return summary;
}

}  // namespace quorvel::host
