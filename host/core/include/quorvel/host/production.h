// A production run: chip after chip with the same image, each with its own
// serial number patched in, one result line and one log line per chip.
// The loop, the serial formats, the shared counter and the log live here;
// the caller brings the chip operation and the "next chip" prompt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::host {

// --- Serial numbers.

struct SerialFormat {
    enum class Kind { Le16, Be16, Le32, Be32, Bcd4, Bcd8, Ascii } kind = Kind::Le16;
    unsigned digits = 0;  // Ascii: the number of decimal digits
};

// "le16", "be16", "le32", "be32", "bcd4", "bcd8", "ascii:N" (N 1 to 20).
std::optional<SerialFormat> parseSerialFormat(const std::string& text);
// The bytes a number takes in the image; nullopt when it does not fit the format.
std::optional<std::vector<std::uint8_t>> serialBytes(const SerialFormat& format, std::uint64_t number);
std::size_t serialLength(const SerialFormat& format);

struct SerialNumbering {
    std::uint32_t address = 0;
    std::uint64_t start = 0;
    std::uint64_t step = 1;
};
// "ADDR:START[:STEP]": ADDR hex with 0x or decimal, START and STEP decimal, STEP at least 1.
std::optional<SerialNumbering> parseSerialNumbering(const std::string& text);

// The next serial number, shared by every process of a run: a small state
// file ("next N") replaced atomically, under a lock file beside it, so
// that no number is handed out twice and a run that was stopped resumes
// after the last number used.
class SerialCounter {
public:
    explicit SerialCounter(std::string stateFile) : m_state(std::move(stateFile)) {}
    // The number for the next chip, stored as used before it is returned;
    // numbering.start when there is no state file yet. nullopt (with error())
    // when the file cannot be read or written.
    std::optional<std::uint64_t> take(const SerialNumbering& numbering);
    // The number the next take() returns, without taking it.
    std::optional<std::uint64_t> peek() const;
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_state; }

private:
    std::string m_state;
    std::string m_error;
};

// --- The log.

struct ChipRecord {
    unsigned chip = 0;           // 1, 2, ... within this run (and board)
    std::string board;           // the board's settings file; empty for one board
    std::string time;            // UTC, ISO 8601
    std::string image;           // the image file
    std::uint32_t imageCrc32 = 0;
    std::uint32_t chipCrc32 = 0;  // of the copy written, serial included
    std::string module, chipName;
    std::optional<std::uint32_t> identifier;
    std::optional<std::uint64_t> serial;
    std::string serialText;
    bool passed = false;
    std::string result;          // "passed", or what failed
    std::optional<std::uint32_t> failAddress;
    std::optional<std::uint8_t> expected, found;
    double seconds = 0;
};

std::string jsonLine(const ChipRecord& record);  // one line, no newline
// "chip 17: passed, serial 000117, CRC-32 1A2B3C4D, 4.1 s"
std::string resultLine(const ChipRecord& record);
std::string utcNow();

// Appends one line to a log that several processes share: O_APPEND, one
// write under flock, flushed and fsync'ed. "" or the error.
std::string appendLogLine(const std::string& path, const std::string& line);

// --- The run.

struct ChipOutcome {
    bool passed = false;
    std::string result;  // "passed" or what failed
    std::optional<std::uint32_t> identifier, failAddress;
    std::optional<std::uint8_t> expected, found;
    bool stopped = false;  // cancelled by a stop signal: the run ends after it
};

struct ProductionPlan {
    std::vector<std::uint8_t> image;
    std::string imageFile, module, chipName, board;
    unsigned count = 0;                   // 0: until the prompt says stop
    std::optional<SerialNumbering> serial;
    SerialFormat serialFormat;
    std::string stateFile;                // the serial counter's file (with serial)
    std::string logFile;                  // empty: no log
    std::function<std::uint32_t(const std::vector<std::uint8_t>&)> crc32;
    std::function<double()> seconds;      // a clock in seconds, for durations
};

struct ProductionHooks {
    // The socket is powered down: asks for the next chip. chip: its number;
    // lastFailed: the chip before it failed. false ends the run.
    std::function<bool(unsigned chip, bool lastFailed)> nextChip;
    // Writes and verifies the bytes on the chip in the socket, then powers it down.
    std::function<ChipOutcome(const std::vector<std::uint8_t>& bytes)> program;
    std::function<void(const std::string& line)> tell;  // result lines and errors
    std::function<bool()> stopRequested;
};

struct ProductionSummary {
    unsigned passed = 0, failed = 0;
    double seconds = 0;
    bool error = false;  // the serial counter or the log failed: the run stopped
};
// "3 chips: 2 passed, 1 failed, 12.3 s"
std::string summaryLine(const ProductionSummary& summary);

// The image patched with a serial number; nullopt when the number or its
// place does not fit.
std::optional<std::vector<std::uint8_t>> withSerial(std::vector<std::uint8_t> image, const SerialNumbering& numbering,
                                                    const SerialFormat& format, std::uint64_t number);
// "000117" for the binary formats, the digits themselves for BCD and ASCII.
std::string serialText(const SerialFormat& format, std::uint64_t number);

ProductionSummary runProduction(const ProductionPlan& plan, const ProductionHooks& hooks);

}  // namespace quorvel::host
