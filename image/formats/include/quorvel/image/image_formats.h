// Chip image files in three formats: raw (the image byte for byte), Intel HEX
// and Motorola S-record. Plain C++, no Qt, so that the program's Open and
// Save as and the command-line program read and write files the same way.
//
//   LoadResult in = loadImage(path, chipSize, emptyByte);   // format from name or contents
//   if (!in.ok) show(in.error);                              // nothing else changed
//   else if (!in.notice.empty()) show(in.notice);            // loaded, but the user should know
//   SaveResult out = saveImage(path, bytes, formatForSave(path));
//
// Every failure is a one-line message (with the line number for text formats);
// nothing throws, and a failed save leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::image {

enum class ImageFormat { Raw, IntelHex, SRecord };

// "raw", "ihex", "srec".
std::string_view formatName(ImageFormat format);
// An address as messages give it: "0x8000".
std::string addressText(std::uint64_t address);
// How messages name a file: "standard input"/"standard output" for "-".
std::string streamName(const std::string& path, bool output);
// Inverse of formatName (also "hex", "intel", "s19", "srecord", "bin"); nullopt otherwise.
std::optional<ImageFormat> parseFormatName(std::string_view name);

// From the file name alone: .hex/.ihx/.ihex -> Intel HEX; .s19/.s28/.s37/
// .srec/.mot -> S-record; .bin/.rom/.raw/.img -> raw; nullopt for other names.
std::optional<ImageFormat> formatFromName(std::string_view path);
// From the first bytes of a file: its first non-blank line is printable text
// of the form ":<hex digits>" (Intel HEX) or "S<digit><hex digits>"
// (S-record). Anything else is raw.
ImageFormat formatFromContents(std::string_view head);
// Format a file is saved in: from its name, raw when the name says nothing.
ImageFormat formatForSave(std::string_view path);

// The board's largest chip: chip commands work on images up to this size.
inline constexpr std::uint32_t kMaxChipImage = 1024u * 1024;
// convert (and anything else without a chip) works on images up to this
// size: the 24-bit address space of S2 records.
inline constexpr std::uint32_t kMaxConvertImage = 16u * 1024 * 1024;
// Text files larger than this are refused before they are read: our own
// writers make under 48 MB of text of a kMaxConvertImage image, so that what
// is written reads back.
inline constexpr std::uint64_t kMaxTextImageFile = 64u * 1024 * 1024;

// The file name "-": standard input for a load, standard output for a save.
inline constexpr std::string_view kStandardStream = "-";

// Two records that give one address different bytes.
enum class Overlap {
    Refuse,   // the file is refused, naming both lines
    LastWins, // the later record's bytes are kept; each range is told in a warning
};

// How the addresses of a text file map onto the chip.
struct ReadOptions {
    // The file address of chip address 0 (ROM code assembled at its CPU
    // address). A raw file skips this many bytes.
    std::uint32_t offset = 0;
    Overlap overlap = Overlap::Refuse;
};

struct LoadResult {
    bool ok = false;
    ImageFormat format = ImageFormat::Raw;
    std::vector<std::uint8_t> bytes;  // exactly chipSize bytes when ok
    std::string error;                // one line when !ok
    std::string notice;               // one line worth telling when ok (a long raw file was cut)
    std::uint32_t dataBytes = 0;      // bytes the file gave (text formats; raw: chipSize)
    bool longerThanChip = false;      // raw: the file has more bytes than the chip
    // Overlap::LastWins: one line per range a later record gave other bytes.
    std::vector<std::string> warnings;
    // Refused for data outside the chip, while all of the file's data lies
    // in one chip-sized window: the offset that loads that window.
    std::optional<std::uint32_t> suggestedOffset;
};

// What loadImage does with a raw file longer than the chip.
enum class LongRawFile {
    Refuse,          // an error naming both sizes
    TakeFirstBytes,  // ok with the first chipSize bytes and a notice saying the rest was left out
};

// Reads an image of chipSize bytes (pipes too: nothing seeks; "-" is standard
// input). format:
// nullopt = from the name, else the contents. Raw: exactly chipSize bytes; a
// shorter file is refused with both sizes, a longer one as longRaw says.
// Text formats: gaps are emptyByte; a file without data, data beyond the
// chip, two records giving one byte different values, bad checksums, odd
// lengths, unknown record types, addresses past 4 GiB, a missing Intel HEX
// end record, an S-record file without its termination record (unless a
// matching S5/S6 count ends it), a wrong S-record count and anything after
// the end record but blank and comment lines and padding are refused with
// the line number. A UTF-8 byte-order mark, blank lines and lines starting
// with '#' or ';' are skipped. A file that cannot be opened says why; an
// image too large for memory is refused, never thrown.
LoadResult loadImage(const std::string& path, std::uint32_t chipSize, std::uint8_t emptyByte,
                     std::optional<ImageFormat> format = std::nullopt, LongRawFile longRaw = LongRawFile::Refuse,
                     const ReadOptions& read = {});

// The text parsers behind loadImage, for text already in memory. Memory:
// the image, a bit per byte and 12 bytes per data record.
LoadResult parseIntelHex(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte,
                         const ReadOptions& read = {});
LoadResult parseSRecord(std::string_view text, std::uint32_t chipSize, std::uint8_t emptyByte,
                        const ReadOptions& read = {});

// The text writers: every byte of the image, 16 data bytes a record from
// file address base. Intel HEX adds an extended linear address record at
// each 64 KB boundary; S-record uses S1/S2/S3 by the highest address.
std::string writeIntelHex(std::span<const std::uint8_t> bytes, std::uint32_t base = 0);
std::string writeSRecord(std::span<const std::uint8_t> bytes, std::uint32_t base = 0);

struct SaveResult {
    bool ok = false;
    std::string error;  // one line when !ok
};

// Writes the image into an unnamed file in the same folder that replaces
// path only once every byte is on disk, so nothing is left behind by a
// failure, a signal or kill -9 (platform::replaceFile). An existing file keeps its mode; a
// symbolic link keeps pointing at its target, which gets the new contents; a
// device or pipe is written in place; "-" is standard output. base: the file
// address of the first byte (text formats only; a raw file has none).
// Message: "Can't write <name>: <why>".
SaveResult saveImage(const std::string& path, std::span<const std::uint8_t> bytes, ImageFormat format,
                     std::uint32_t base = 0);

// Whether saveImage(path, ...) can create or replace the file, found out
// before any work is done (a folder that is missing or read-only, a path that
// is a folder). Leaves nothing behind.
SaveResult checkSavable(const std::string& path);

}  // namespace quorvel::image
