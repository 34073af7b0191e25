#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quorvel::cli {

namespace {

struct CommandShape {
    std::string_view name;
    unsigned operands;
    const char* operandText;
};

constexpr CommandShape kCommands[] = {
    {"modules", 0, ""}, {"chips", 0, ""},  {"read", 1, " FILE"},       {"write", 1, " FILE"},
    {"verify", 1, " FILE"}, {"blank", 0, ""}, {"erase", 0, ""}, {"id", 0, ""},
    {"lock", 0, ""},    {"test", 0, ""},   {"convert", 2, " IN OUT"}, {"init", 0, ""},
    {"doctor", 0, ""},
    {"uv-erase", 0, ""},
    {"detect", 0, ""},
    {"hash", 1, " FILE"},
};

const CommandShape* findCommand(std::string_view name) {
    for (const CommandShape& shape : kCommands)
        if (shape.name == name) return &shape;
    return nullptr;
}

std::optional<bool> parseSwitch(std::string_view text) {
    if (text == "on" || text == "1" || text == "yes") return true;
    if (text == "off" || text == "0" || text == "no") return false;
    return std::nullopt;
}

// Options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr std::string_view kValueOptions[] = {
    "-m", "--module", "-c", "--chip", "--ini", "--format", "--force-write", "--write-check", "--test-insertion",
    "--vcc", "--vpp", "--vid", "--alg", "--set", "--size", "--virtual", "--split", "--merge", "--part", "--width",
    "--find", "--offset", "--overlap",
};

bool takesValue(std::string_view name) {
    for (std::string_view option : kValueOptions)
        if (option == name) return true;
    return false;
}

// --offset, --overlap, and the options a second time: an error naming both values.
struct FileOptions {
    std::vector<std::pair<std::string, std::string>> given;  // the once-only options so far

    std::string repeated(std::string_view name, const std::string& value) {
        static constexpr std::string_view kOnce[] = {"--part", "--split", "--merge", "--width", "--offset", "--overlap"};
        if (std::find(std::begin(kOnce), std::end(kOnce), name) == std::end(kOnce)) return {};
        for (const auto& [earlier, earlierValue] : given)
            if (earlier == name)
                return std::string(name) + " given twice (" + earlierValue + " and " + value + "): give it once";
        given.emplace_back(name, value);
        return {};
    }

    static std::string apply(Options& o, std::string_view name, const std::string& value) {
        if (name == "--overlap") {
            if (value == "last") o.overlap = hexedit::Overlap::LastWins;
            else if (value == "refuse") o.overlap = hexedit::Overlap::Refuse;
            else return "--overlap " + value + ": use last (a later record wins) or refuse";
            return {};
        }
        // Hex with 0x, else decimal (a leading 0 is not octal here).
        const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
        const std::string digits = hex ? value.substr(2) : value;
        char* end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
        if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])) || *end != '\0' || errno != 0 ||
            number > 0xFFFFFFFFull)
            return "--offset " + value + ": not an address (hex with 0x, or decimal, below 4 GiB)";
        o.offset = std::uint32_t(number);
        return {};
    }

    static std::string usageError(const Options& o) {
        const bool reads = o.command == "write" || o.command == "verify" || o.command == "convert" || o.command == "hash";
        if (o.offset && !reads && o.command != "read") return "--offset goes with read, write, verify and convert";
        if (o.overlap != hexedit::Overlap::Refuse && !reads) return "--overlap goes with write, verify and convert";
        return {};
    }
};

std::string applyValue(Options& o, std::string_view name, const std::string& value, bool& partGiven) {
    if (name == "--offset" || name == "--overlap") return FileOptions::apply(o, name, value);
    if (name == "-m" || name == "--module") o.module = value;
    else if (name == "-c" || name == "--chip") o.chip = value;
    else if (name == "--ini") o.ini = value;
    else if (name == "--alg") o.algorithm = value;
    else if (name == "--virtual") o.virtualChip = value;
    else if (name == "--find") o.find = value;
    else if (name == "--format") {
        o.format = hexedit::parseFormatName(value);
        if (!o.format) return "--format " + value + ": use raw, ihex or srec";
    } else if (name == "--force-write" || name == "--write-check" || name == "--test-insertion") {
        const std::optional<bool> flag = parseSwitch(value);
        if (!flag) return std::string(name) + " " + value + ": use on or off";
        (name == "--force-write" ? o.forceWrite : name == "--write-check" ? o.writeCheck : o.testInsertion) = flag;
    } else if (name == "--vcc" || name == "--vpp" || name == "--vid") {
        const std::optional<unsigned> volts = parseVolts(value);
        if (!volts) return std::string(name) + " " + value + ": not a voltage (for example 12.5)";
        (name == "--vcc" ? o.vcc : name == "--vpp" ? o.vpp : o.vid) = volts;
    } else if (name == "--set") {
        const std::size_t eq = value.find('=');
        if (eq == std::string::npos || eq == 0) return "--set " + value + ": use NAME=VALUE";
        o.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (name == "--split" || name == "--merge" || name == "--part" || name == "--width") {
        char* end = nullptr;
        const unsigned long number = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || number > 16) return std::string(name) + " " + value + ": not a small number";
        if (!o.lane) o.lane = hexedit::RomLane{0, 0, 1};
        if (name == "--part") {
            o.lane->part = unsigned(number);
            partGiven = true;
        } else if (name == "--width") {
            o.lane->width = unsigned(number);
        } else {
            if (o.lane->chips != 0) return "--split and --merge: give one of them, once";
            o.lane->chips = unsigned(number);
            o.mergeLane = name == "--merge";
        }
    } else if (name == "--size") {
        char* end = nullptr;
        const unsigned long size = std::strtoul(value.c_str(), &end, 0);
        if (value.empty() || *end != '\0' || size == 0 || size > 0xFFFFFFFFul)
            return "--size " + value + ": not a size in bytes";
        if (size > hexedit::kMaxConvertImage)
            return "--size " + value + ": at most " + std::to_string(hexedit::kMaxConvertImage) + " bytes (16 MB)";
        o.size = unsigned(size);
    }
    return {};
}

// What is wrong with --split/--merge/--part/--width on this command line.
std::string laneUsageError(const Options& o, bool partGiven) {
    if (o.lane->chips == 0) return "--part and --width go with --split N or --merge N";
    const char* option = o.mergeLane ? "--merge" : "--split";
    const bool fits = o.mergeLane ? (o.command == "read" || o.command == "convert")
                                  : (o.command == "write" || o.command == "verify" || o.command == "convert" || o.command == "hash");
    if (!fits)
        return std::string(option) + " goes with " + (o.mergeLane ? "read and convert" : "write, verify and convert");
    if (!partGiven) return std::string(option) + " " + std::to_string(o.lane->chips) + " needs --part K (0 to " +
                           std::to_string(o.lane->chips - 1) + ")";
    if (std::string error = hexedit::laneError(*o.lane); !error.empty()) return std::string(option) + ": " + error;
    return {};
}

// --- Production runs, read passes and hashes: their options and what goes
// with what, in one place.
constexpr std::string_view kRunValueOptions[] = {"--count", "--serial", "--serial-format", "--log", "--board", "--passes"};

bool runOptionTakesValue(std::string_view name) {
    return std::find(std::begin(kRunValueOptions), std::end(kRunValueOptions), name) != std::end(kRunValueOptions);
}

std::string applyRunValue(Options& o, std::string_view name, const std::string& value) {
    const auto small = [&](unsigned low, unsigned high) -> std::optional<unsigned> {
        char* end = nullptr;
        const unsigned long number = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])) || *end != '\0' || number < low ||
            number > high)
            return std::nullopt;
        return unsigned(number);
    };
    if (name == "--count") {
        o.count = small(1, 1000000);
        if (!o.count) return "--count " + value + ": not a number of chips (1 or more)";
    } else if (name == "--passes") {
        const std::optional<unsigned> passes = small(1, 100);
        if (!passes) return "--passes " + value + ": not a number of reads (1 to 100)";
        o.passes = *passes;
    } else if (name == "--serial") {
        o.serial = value;
    } else if (name == "--serial-format") {
        o.serialFormat = value;
    } else if (name == "--log") {
        o.log = value;
    } else if (name == "--board") {
        o.boards.push_back(value);
    }
    return {};
}

bool applyRunSwitch(Options& o, std::string_view name) {
    if (name == "--repeat") o.repeat = true;
    else if (name == "--hash") o.allHashes = true;
    else return false;
    return true;
}

std::string runUsageError(const Options& o, const std::vector<std::string>& given) {
    const bool write = o.command == "write";
    if (o.repeat && !write) return "--repeat goes with write";
    for (const std::string& name : given) {
        if ((name == "--count" || name == "--serial" || name == "--serial-format" || name == "--log" ||
             name == "--board") && !o.repeat)
            return name + " goes with write --repeat";
        if (name == "--passes" && o.command != "read") return "--passes goes with read";
        if (name == "--hash" && o.command != "read" && o.command != "verify" && !write && o.command != "hash")
            return "--hash goes with read, verify, write and hash";
    }
    if (!o.serial.empty() && o.log.empty()) return "--serial needs --log FILE (the next number is kept beside the log)";
    if (o.repeat && o.lane) return "--repeat takes the whole image; --split and --merge do not go with it";
    return {};
}
// ---

}  // namespace

std::optional<unsigned> parseVolts(const std::string& text) {
    std::string digits = text;
    if (!digits.empty() && (digits.back() == 'V' || digits.back() == 'v')) digits.pop_back();
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    char* end = nullptr;
    const double volts = std::strtod(digits.c_str(), &end);
    if (*end != '\0' || volts < 0 || volts > 6553) return std::nullopt;
    return unsigned(std::lround(volts * 10));
}

ParseResult parseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    bool operandsOnly = false;
    bool partGiven = false;
    FileOptions fileOptions;
    std::vector<std::string> runOptions;  // the production, passes and hash options given
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (operandsOnly || argument.empty() || argument[0] != '-' || argument == "-") {
            if (o.command.empty()) o.command = argument;
            else o.files.push_back(argument);
            continue;
        }
        if (argument == "--") { operandsOnly = true; continue; }
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t eq = argument.find('='); argument.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
        }
        if (runOptionTakesValue(name)) {
            if (!value) {
                if (i + 1 >= argc) { result.error = name + " needs a value"; return result; }
                value = argv[++i];
            }
            runOptions.push_back(name);
            if (std::string error = applyRunValue(o, name, *value); !error.empty()) {
                result.error = error;
                return result;
            }
            continue;
        }
        if (takesValue(name)) {
            if (!value) {
                if (i + 1 >= argc) { result.error = name + " needs a value"; return result; }
                value = argv[++i];
            }
            if (std::string error = fileOptions.repeated(name, *value); !error.empty()) {
                result.error = error;
                return result;
            }
            if (std::string error = applyValue(o, name, *value, partGiven); !error.empty()) {
                result.error = error;
                return result;
            }
            continue;
        }
        if (value) { result.error = name + " takes no value"; return result; }
        if (applyRunSwitch(o, name)) {
            runOptions.push_back(name);
            continue;
        }
        if (name == "-q" || name == "--quiet") o.quiet = true;
        else if (name == "-y" || name == "--yes") o.yes = true;
        else if (name == "--save") o.save = true;
        else if (name == "--no-verify") o.verifyAfterWrite = false;
        else if (name == "--truncate") o.truncate = true;
        else if (name == "--ignore-id") o.ignoreId = true;
        else if (name == "--wait") o.wait = true;
        else if (name == "--erase") o.eraseFirst = true;
        else if (name == "-h" || name == "--help") o.help = true;
        else if (name == "--version") o.version = true;
        else { result.error = "unknown option " + name; return result; }
    }
    if (o.help || o.version) return result;
    if (o.command.empty()) { result.error = "no command given"; return result; }
    const CommandShape* shape = findCommand(o.command);
    if (!shape) { result.error = "unknown command " + o.command; return result; }
    if (o.files.size() != shape->operands) {
        result.error = "usage: quorvel-cli " + o.command + shape->operandText;
        return result;
    }
    if (!o.virtualChip.empty() && o.command != "init") result.error = "--virtual goes with init";
    if (o.lane) result.error = laneUsageError(o, partGiven);
    if (result.error.empty() && o.find && o.command != "chips") result.error = "--find goes with chips";
    if (result.error.empty() && o.eraseFirst && o.command != "write") result.error = "--erase goes with write";
    if (result.error.empty()) result.error = FileOptions::usageError(o);
    if (result.error.empty()) result.error = runUsageError(o, runOptions);
    // What a suggestion repeats: the command line but --offset and its value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            o.typed.insert(o.typed.end(), argv + i, argv + argc);
            break;
        }
        if (word == "--offset") ++i;
        else if (word.rfind("--offset=", 0) != 0) o.typed.emplace_back(word);
    }
    return result;
}

void printUsage() {
    std::fputs(
        "Usage: quorvel-cli [OPTIONS] COMMAND [FILE...]\n"
        "\n"
        "Runs the Quorvel chip programmer from the shell, with the settings of\n"
        "quorvel.ini in the current folder (the same file the program uses).\n"
        "\n"
        "Commands:\n"
        "  modules            list the configured chip modules\n"
        "  chips              list the chips of a module (-m, default the last one used);\n"
        "                     chips --find TEXT lists those whose name contains TEXT\n"
        "                     (without -m: in every module)\n"
        "  read FILE          read the chip into FILE\n"
        "  write FILE         write FILE into the chip, then verify it; the chip is read\n"
        "                     first, and a chip that cannot take FILE is left as it is\n"
        "  verify FILE        compare the chip with FILE; lists the differing bytes\n"
        "  blank              check that the chip is blank\n"
        "  erase              erase the chip\n"
        "  id                 read the chip's identifier\n"
        "  detect             read the identifier as id does and name the chip of the\n"
        "                     module's list that has it\n"
        "  lock               program the lock or protection bits (LockBits: the level)\n"
        "  test               exercise the board (the TEST module)\n"
        "  hash FILE          print the CRC-32 and SHA-1 of FILE (--hash: MD5 and SHA-256\n"
        "                     too); --split, --merge and --offset take the part a chip holds\n"
        "  convert IN OUT     convert an image between raw, Intel HEX and S-record\n"
        "  init               write a starter quorvel.ini here for the installed drivers\n"
        "                     and modules; init --virtual CHIP sets up the virtual board\n"
        "  doctor             check the parallel port, its access, the settings and the\n"
        "                     board, one line each, with what mends a failed check\n"
        "  uv-erase           the virtual board only: the UV-EPROM in its socket under a\n"
        "                     UV eraser's lamp (a real one goes in a UV eraser)\n"
        "\n"
        "Options:\n"
        "  -m, --module NAME  chip module (default: the ini's lastmodule)\n"
        "  -c, --chip NAME    chip of the module's list (default: the ini's lastchip)\n"
        "      --ini PATH     settings file (default: ./quorvel.ini); the program works in its folder\n"
        "      --format F     raw, ihex or srec (default: from the file name, then its contents;\n"
        "                     for convert, the format of OUT)\n"
        "      --force-write on|off, --write-check on|off, --test-insertion on|off\n"
        "                     the three option flags for this run\n"
        "      --vcc V, --vpp V, --vid V\n"
        "                     voltages for this run, in volts (for example 12.5)\n"
        "      --alg NAME     algorithm group of the chip list\n"
        "      --set NAME=VALUE  a module option (see the module's advanced options)\n"
        "      --no-verify    write without verifying afterwards\n"
        "      --truncate     a raw FILE (or IN) longer than the chip: take its first bytes\n"
        "                     (without it such a file is refused)\n"
        "      --erase        write: erase an electrically erasable chip first when it\n"
        "                     cannot take FILE as it is\n"
        "      --ignore-id    write, erase or lock even when the chip's ID is not the one\n"
        "                     its chip list row names\n"
        "      --size N       image size for convert when no chip is chosen (at most 16 MB)\n"
        "      --offset ADDR  the file address of chip address 0 (hex with 0x, or decimal):\n"
        "                     write, verify and convert IN take the file from there, read\n"
        "                     and an ihex or srec convert OUT write their records from\n"
        "                     there; a raw FILE or IN skips ADDR bytes\n"
        "      --overlap last a later record may give bytes other values (each range is\n"
        "                     told); without it such a file is refused\n"
        "      FILE -         standard input (write, verify, convert IN) or output (read,\n"
        "                     convert OUT); the format from --format or the contents, raw\n"
        "                     for output\n"
        "      --split N --part K [--width W]\n"
        "                     a ROM set of N chips (2 or 4): write, verify and convert IN\n"
        "                     take lane K (from 0) of the file, W bytes (1 or 2) a turn\n"
        "      --merge N --part K [--width W]\n"
        "                     read and convert OUT put the chip into lane K of the file,\n"
        "                     which is made or updated\n"
        "      --passes N     read: read the chip N times and compare; a byte that differs\n"
        "                     fails the read (named with its bits) and FILE is not written\n"
        "      --hash         read, verify, write, hash: MD5 and SHA-256 beside CRC-32 and SHA-1\n"
        "      --repeat [--count N]\n"
        "                     write: a production run, chip after chip (Enter for the next;\n"
        "                     q or Ctrl-D ends it), one result line each, then a summary\n"
        "      --serial ADDR:START[:STEP]\n"
        "                     patch each chip's copy with its serial number at ADDR\n"
        "      --serial-format le16|be16|le32|be32|bcd4|bcd8|ascii:N\n"
        "                     how the number is stored (default le16)\n"
        "      --log FILE     one JSON line per chip; the next serial is kept in FILE.serial\n"
        "      --board FILE.ini  a board of the run (once per board: all run in parallel)\n"
        "  -y, --yes          answer yes to every question (write, erase and lock ask\n"
        "                     first: y or n on a terminal, Enter is no; no terminal: no)\n"
        "      --save         store module, chip and options in the ini file afterwards\n"
        "      --wait         when another process is using the board, wait for it\n"
        "                     (without it the command is refused with exit 2)\n"
        "  -q, --quiet        errors only: no progress, status or questions answered by --yes\n"
        "  -h, --help         this text\n"
        "      --version      the version\n"
        "\n"
        "Exit status: 0 success; 1 the chip operation failed, differed, was not blank\n"
        "or was cancelled; 2 usage, settings, driver or module errors, or the board\n"
        "is busy; 128 + N ended by signal N (130 for Ctrl-C) after the power-down.\n",
        stdout);
}

}  // namespace quorvel::cli
