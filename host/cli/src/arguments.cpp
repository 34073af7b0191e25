#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <CLI/CLI.hpp>

#include "command_table.h"

namespace quorvel::cli {

namespace {

std::optional<bool> parseSwitch(std::string_view text) {
    if (text == "on" || text == "1" || text == "yes") return true;
    if (text == "off" || text == "0" || text == "no") return false;
    return std::nullopt;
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
            if (value == "last") o.overlap = image::Overlap::LastWins;
            else if (value == "refuse") o.overlap = image::Overlap::Refuse;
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
        if (o.offset && !reads && o.command != "read") return "--offset goes with read, write, verify, convert and hash";
        if (o.overlap != image::Overlap::Refuse && !reads) return "--overlap goes with write, verify, convert and hash";
        return {};
    }
};

// --- Production runs, read passes and hashes: their options and what goes
// with what, in one place.
bool isRunValueOption(std::string_view name) {
    static constexpr std::string_view kNames[] = {"--count", "--serial", "--serial-format", "--log", "--board", "--passes"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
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

std::string runUsageError(const Options& o, const std::vector<std::string_view>& given) {
    const bool write = o.command == "write";
    if (o.repeat && !write) return "--repeat goes with write";
    for (const std::string_view name : given) {
        if ((name == "--count" || name == "--serial" || name == "--serial-format" || name == "--log" ||
             name == "--board") && !o.repeat)
            return std::string(name) + " goes with write --repeat";
        if (name == "--passes" && o.command != "read") return "--passes goes with read";
        if (name == "--hash" && o.command != "read" && o.command != "verify" && !write && o.command != "hash")
            return "--hash goes with read, verify, write and hash";
    }
    if (!o.serial.empty() && o.log.empty()) return "--serial needs --log FILE (the next number is kept beside the log)";
    if (o.repeat && o.lane) return "--repeat takes the whole image; --split and --merge do not go with it";
    return {};
}
// ---

std::string applyValue(Options& o, std::string_view name, const std::string& value, bool& partGiven) {
    if (name == "--offset" || name == "--overlap") return FileOptions::apply(o, name, value);
    if (isRunValueOption(name)) return applyRunValue(o, name, value);
    if (name == "-m" || name == "--module") o.module = value;
    else if (name == "-c" || name == "--chip") o.chip = value;
    else if (name == "--ini") o.ini = value;
    else if (name == "--alg") o.algorithm = value;
    else if (name == "--virtual") o.virtualChip = value;
    else if (name == "--find") o.find = value;
    else if (name == "--format") {
        o.format = image::parseFormatName(value);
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
        if (!o.lane) o.lane = image::RomLane{0, 0, 1};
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
        if (size > image::kMaxConvertImage)
            return "--size " + value + ": at most " + std::to_string(image::kMaxConvertImage) + " bytes (16 MB)";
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
        return std::string(option) + " goes with " + (o.mergeLane ? "read and convert" : "write, verify, convert and hash");
    if (!partGiven) return std::string(option) + " " + std::to_string(o.lane->chips) + " needs --part K (0 to " +
                           std::to_string(o.lane->chips - 1) + ")";
    if (std::string error = image::laneError(*o.lane); !error.empty()) return std::string(option) + ": " + error;
    return {};
}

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

namespace {

// Edits between two option names, for "did you mean".
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string unknownOption(std::string name) {
    if (const std::size_t eq = name.find('='); eq != std::string::npos) name.resize(eq);
    std::string error = "unknown option " + name;
    std::string_view best;
    std::size_t bestDistance = 3;  // further than two edits is no typo
    for (const OptionInfo& option : allOptions())
        if (const std::size_t d = distance(name, option.longName); d < bestDistance) {
            bestDistance = d;
            best = option.longName;
        }
    if (!best.empty()) error += ": did you mean " + std::string(best) + "?";
    return error;
}

// Checks CLI11 leaves to us, in the words of the earlier quorvel-cli:
// "--quiet=1" and a value option with nothing after it.
std::string earlyError(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        if (word.rfind("--", 0) == 0 && word.find('=') != std::string_view::npos) {
            const OptionInfo* option = findOption(word.substr(0, word.find('=')));
            if (option && option->value.empty()) return std::string(option->longName) + " takes no value";
            continue;
        }
        const OptionInfo* option = findOption(word);
        if (option && !option->value.empty() && i + 1 == argc) return std::string(word) + " needs a value";
    }
    return {};
}

}  // namespace

ParseResult parseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    if (result.error = earlyError(argc, argv); !result.error.empty()) return result;

    // After "--" every word is an operand; CLI11 sees only the words before it.
    int optionWords = 1;
    while (optionWords < argc && std::string_view(argv[optionWords]) != "--") ++optionWords;

    CLI::App app{"quorvel-cli"};
    app.set_help_flag();  // our own --help, per command
    app.allow_extras();
    app.positionals_at_end(false);
    std::vector<std::string> words;
    app.add_option("words", words);
    // Every value option keeps each value given, in order; flags count.
    std::vector<std::pair<const OptionInfo*, std::vector<std::string>>> values;
    std::vector<std::pair<const OptionInfo*, std::int64_t>> flags;
    values.reserve(allOptions().size());
    flags.reserve(allOptions().size());
    for (const OptionInfo& option : allOptions()) {
        std::string names = std::string(option.longName);
        if (!option.shortName.empty()) names = std::string(option.shortName) + "," + names;
        if (option.value.empty()) {
            flags.emplace_back(&option, 0);
            app.add_flag(names, flags.back().second);
        } else {
            values.emplace_back(&option, std::vector<std::string>{});
            app.add_option(names, values.back().second)->allow_extra_args(false)->take_all();
        }
    }
    try {
        app.parse(optionWords, argv);
    } catch (const CLI::ParseError& e) {
        result.error = e.what();
        // The option CLI11 names before its ':' when a value is missing.
        if (const std::size_t colon = result.error.find(':'); colon != std::string::npos)
            result.error = result.error.substr(0, colon) + " needs a value";
        return result;
    }
    for (const std::string& extra : app.remaining()) {
        result.error = unknownOption(extra);
        return result;
    }

    std::vector<std::string_view> given;  // the long names of the options given, for the usage checks
    for (const auto& [option, count] : flags) {
        if (count == 0) continue;
        const std::string_view name = option->longName;
        given.push_back(name);
        if (applyRunSwitch(o, name)) continue;
        if (name == "--quiet") o.quiet = true;
        else if (name == "--yes") o.yes = true;
        else if (name == "--save") o.save = true;
        else if (name == "--no-verify") o.verifyAfterWrite = false;
        else if (name == "--truncate") o.truncate = true;
        else if (name == "--ignore-id") o.ignoreId = true;
        else if (name == "--wait") o.wait = true;
        else if (name == "--erase") o.eraseFirst = true;
        else if (name == "--help") o.help = true;
        else if (name == "--version") o.version = true;
    }
    bool partGiven = false;
    FileOptions fileOptions;
    for (const auto& [option, valuesGiven] : values) {
        if (!valuesGiven.empty()) given.push_back(option->longName);
        for (const std::string& value : valuesGiven) {
            if (std::string error = fileOptions.repeated(option->longName, value); !error.empty()) {
                result.error = error;
                return result;
            }
            if (std::string error = applyValue(o, option->longName, value, partGiven); !error.empty()) {
                result.error = error;
                return result;
            }
        }
    }
    for (int i = optionWords + 1; i < argc; ++i) words.emplace_back(argv[i]);
    if (!words.empty()) {
        o.command = words.front();
        o.files.assign(words.begin() + 1, words.end());
    }
    if (o.version || (o.help && !findCommand(o.command))) return result;
    if (o.command.empty()) { result.error = "no command given"; return result; }
    const CommandInfo* shape = findCommand(o.command);
    if (!shape) { result.error = "unknown command " + o.command; return result; }
    if (o.help) return result;
    if (o.files.size() < shape->minOperands || o.files.size() > shape->maxOperands) {
        result.error = "usage: quorvel-cli " + o.command + std::string(shape->operands);
        return result;
    }
    if (o.command == "help" && !o.files.empty() && !findCommand(o.files[0])) {
        result.error = "unknown command " + o.files[0];
        return result;
    }
    if (!o.virtualChip.empty() && o.command != "init") result.error = "--virtual goes with init";
    if (o.lane) result.error = laneUsageError(o, partGiven);
    if (result.error.empty() && o.find && o.command != "chips") result.error = "--find goes with chips";
    if (result.error.empty() && o.eraseFirst && o.command != "write") result.error = "--erase goes with write";
    if (result.error.empty()) result.error = FileOptions::usageError(o);
    if (result.error.empty()) result.error = runUsageError(o, given);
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

}  // namespace quorvel::cli
