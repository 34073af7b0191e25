// The command line of quorvel-cli, parsed into one plain record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_set.h"

namespace quorvel::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitChipFailed = 1;  // the operation failed, differed, was not blank or was cancelled
inline constexpr int kExitUsage = 2;       // usage, settings, driver or module errors

struct Options {
    std::string command;
    std::vector<std::string> files;  // the command's operands
    std::string module;              // -m; empty: the ini's lastmodule
    std::string chip;                // -c; empty: the ini's lastchip
    std::string ini;                 // --ini; empty: ./quorvel.ini
    std::optional<image::ImageFormat> format;
    std::optional<bool> forceWrite, writeCheck, testInsertion;
    std::optional<unsigned> vcc, vpp, vid;  // tenths of a volt
    std::string algorithm;                  // --alg
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE
    std::optional<unsigned> size;           // --size for convert
    std::string virtualChip;                // init --virtual CHIP
    // --split N / --merge N with --part K and --width W: the chip is lane K of
    // the file (write, verify, convert IN) or goes into lane K of it (read,
    // convert OUT).
    std::optional<image::RomLane> lane;
    bool mergeLane = false;
    std::optional<std::string> find;        // chips --find TEXT
    bool verifyAfterWrite = true;
    bool truncate = false;                  // a raw file longer than the chip: take its first bytes
    bool ignoreId = false;                  // --ignore-id: no identifier check before write, erase, lock
    // --offset ADDR: the file address of chip address 0 (read, write, verify,
    // convert); --overlap last: a later record may give bytes other values.
    std::optional<std::uint32_t> offset;
    image::Overlap overlap = image::Overlap::Refuse;
    std::vector<std::string> typed;  // the arguments as typed but --offset, for suggestions
    bool eraseFirst = false;                // write --erase: erase an electrically erasable chip first when needed
    // --- Production runs, read passes and hashes.
    bool repeat = false;                    // write IMAGE --repeat: chip after chip
    std::optional<unsigned> count;          // --count N: that many chips, else until stopped
    std::string serial;                     // --serial ADDR:START[:STEP]
    std::string serialFormat = "le16";      // --serial-format le16|be16|le32|be32|bcd4|bcd8|ascii:N
    std::string log;                        // --log FILE: one JSON line per chip
    std::vector<std::string> boards;        // --board FILE.ini, once per board
    unsigned passes = 1;                    // read --passes N
    bool allHashes = false;                 // --hash: MD5 and SHA-256 too
    // ---
    bool yes = false;
    bool wait = false;                      // --wait: a busy board is waited for
    bool save = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseArguments(int argc, const char* const* argv);

// "12", "12.5", "12.75V" -> tenths of a volt (rounded to the nearest tenth).
std::optional<unsigned> parseVolts(const std::string& text);


}  // namespace quorvel::cli
