#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "file_commands.h"
#include "quorvel/image/rom_hashes.h"
#include "quorvel/image/rom_set_files.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/host/voltage_text.h"
#include "quorvel/platform/file_lookup.h"

namespace quorvel::cli {

int listModules(Session& session) {
    if (int status = session.readSettings(); status != kExitOk) return status;
    const host::HostSettings& settings = session.host().settings();
    for (const std::string& name : settings.modules) {
        const std::string library = platform::findFile(settings.moduledir, name + ".so");
        struct stat info {};
        const bool present = ::stat(library.c_str(), &info) == 0;
        std::string notes;
        if (platform::equalsNoCase(name, settings.lastmodule)) notes += " (last used)";
        if (!present) notes += " (no library in the module folder)";
        if (notes.empty())
            std::printf("%s\n", name.c_str());
        else
            std::printf("%-12s%s\n", name.c_str(), notes.c_str());
    }
    return kExitOk;
}

namespace {

void printChipRow(const host::ChipList& chips, const host::ChipEntry& chip, const std::string* module) {
    const std::uint8_t wralg = host::wralgFor(chip);
    const host::AlgDef* alg = wralg == 255 ? nullptr : chips.algDefAt(unsigned(wralg) + 1);
    // A generic row takes the identifier of every listed part of its size.
    const std::string id = chip.id                                      ? host::identifierText(*chip.id)
                           : host::isGenericRow(chip) && chip.vid != 0 ? "any"
                                                                       : "-";
    const char* maker = chip.mfr.empty() ? "-" : chip.mfr.c_str();
    if (module) std::printf("%-11s ", module->c_str());
    std::printf("%-15s %-15s %8u %5s %5s %5s %-8s  %s\n", chip.name.c_str(), maker, chip.size,
                host::formatVoltage(chip.vcc).c_str(), host::formatVoltage(chip.vpp).c_str(), host::formatVoltage(chip.vid).c_str(), id.c_str(),
                alg ? alg->name.c_str() : "-");
}

void printHeader(bool withModule) {
    if (withModule) std::printf("%-11s ", "module");
    std::printf("%-15s %-15s %8s %5s %5s %5s %-8s  %s\n", "chip", "maker", "bytes", "Vcc", "Vpp", "Vid", "id",
                "algorithm");
}

// A module's chip list without a word when it cannot be read: a search over
// every module skips a module that has none (the board tester).
bool readChipListQuietly(const std::string& moduledir, const std::string& module, host::ChipList& chips) {
    std::ifstream file(platform::findFile(moduledir, module + ".cfg"), std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    chips.parse(text.str());
    return true;
}

// Levenshtein distance, without regard to case.
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::string x = platform::lowerCase(a), y = platform::lowerCase(b);
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

struct NamedChip {
    std::string name;
    std::string module;
    std::size_t distance;
};

// The few names nearest the text, nearest first, list order among equals.
std::string nearestNames(std::vector<NamedChip> all) {
    constexpr std::size_t kShown = 3;
    std::stable_sort(all.begin(), all.end(),
                     [](const NamedChip& a, const NamedChip& b) { return a.distance < b.distance; });
    std::string names;
    for (std::size_t i = 0; i < all.size() && i < kShown; ++i)
        names += (names.empty() ? "" : ", ") + all[i].name + " (" + all[i].module + ")";
    return names;
}

// chips --find without -m: the chips of every module of the ini whose name
// holds the text, with a module column; none: the nearest names.
int findInEveryModule(Session& session, const std::string& find) {
    if (int status = session.readSettings(); status != kExitOk) return status;
    const host::HostSettings& settings = session.host().settings();
    std::vector<NamedChip> names;
    unsigned listed = 0;
    for (const std::string& configured : settings.modules) {
        const std::string module = platform::upperCase(configured);
        host::ChipList chips;
        if (!readChipListQuietly(settings.moduledir, module, chips)) continue;
        for (const host::ChipEntry& chip : chips.chips()) {
            if (!host::chipNameContains(chip, find)) {
                names.push_back({chip.name, module, editDistance(find, chip.name)});
                continue;
            }
            if (listed++ == 0) printHeader(true);
            printChipRow(chips, chip, &module);
        }
    }
    if (listed != 0) return kExitOk;
    std::string error = "no chip of any module has \"" + find + "\" in its name";
    if (!names.empty()) error += "; nearest: " + nearestNames(std::move(names));
    reportError(error);
    return kExitChipFailed;
}

}  // namespace

int listChips(Session& session) {
    const std::string find = session.options().find.value_or("");
    if (!find.empty() && session.options().module.empty()) return findInEveryModule(session, find);
    if (int status = session.loadChipList(); status != kExitOk) return status;
    const host::ChipList& chips = session.host().chips();
    // The refused lines are told already; a list they emptied is no list.
    if (chips.chipCount() == 0 && !chips.refused().empty()) {
        reportError("no chip of " + session.moduleName() + " could be taken from its chip list");
        return kExitUsage;
    }
    unsigned listed = 0;
    std::vector<NamedChip> names;
    printHeader(false);
    for (const host::ChipEntry& chip : chips.chips()) {
        if (!host::chipNameContains(chip, find)) {
            names.push_back({chip.name, session.moduleName(), editDistance(find, chip.name)});
            continue;
        }
        printChipRow(chips, chip, nullptr);
        ++listed;
    }
    if (listed == 0 && !find.empty()) {
        std::string error = "no chip of " + session.moduleName() + " has \"" + find + "\" in its name";
        if (!names.empty()) error += "; nearest: " + nearestNames(std::move(names));
        reportError(error);
        return kExitChipFailed;
    }
    return kExitOk;
}

// The chip size an image file in is taken at: --size, the chip (-c or the
// ini's), else a raw file's own size (a set file's share with --split).
// kExitOk or kExitUsage after the error.
int inputImageSize(Session& session, bool haveIni, const std::string& in, std::uint32_t& size) {
    const Options& options = session.options();
    const std::string& command = options.command;
    if (options.size) {
        size = *options.size;
    } else if (haveIni || !options.chip.empty()) {
        if (int status = session.loadChipList(); status != kExitOk) return status;
        const std::string name = options.chip.empty() ? session.host().settings().lastchip : options.chip;
        const host::ChipEntry* chip = session.host().findChip(name);
        if (!chip) {
            reportError(command + ": no chip " + (name.empty() ? std::string("chosen") : name) + "; give -c CHIP or --size N");
            return kExitUsage;
        }
        size = chip->size;
    } else {
        struct stat info {};
        const long long skipped = options.offset.value_or(0);
        if (in == image::kStandardStream ||
            image::formatFromName(in).value_or(image::ImageFormat::Raw) != image::ImageFormat::Raw ||
            ::stat(in.c_str(), &info) != 0 || info.st_size <= skipped) {
            reportError(command + ": give -c CHIP or --size N for the image size");
            return kExitUsage;
        }
        if (info.st_size - skipped > image::kMaxConvertImage) {
            reportError(command + ": " + in + " has " + std::to_string(info.st_size - skipped) + " bytes, more than " +
                        command + "'s limit of " + std::to_string(image::kMaxConvertImage) + " bytes (16 MB)");
            return kExitUsage;
        }
        size = std::uint32_t(info.st_size - skipped);
        // A raw set file without a chip: each chip has its share.
        if (options.lane && !options.mergeLane) size /= options.lane->chips;
    }
    return kExitOk;
}

int convertImage(Session& session, bool haveIni) {
    const Options& options = session.options();
    const std::string& in = options.files[0];
    const std::string& out = options.files[1];
    std::uint32_t size = 0;
    if (int status = inputImageSize(session, haveIni, in, size); status != kExitOk) return status;
    const image::ImageFormat format = options.format.value_or(image::formatForSave(out));
    if (const image::SaveResult check = image::checkSavable(out); !check.ok) {
        reportError(check.error);
        return kExitUsage;
    }
    if (const std::string error = terminalSaveError(out, format); !error.empty()) {
        reportError(error);
        return kExitUsage;
    }
    // The size is the chip's: --split takes lane K of a set file IN, --merge
    // puts IN into lane K of the set file OUT. 0xFF: every module's empty
    // value. The format of IN from its name or contents.
    const std::optional<image::RomLane> split = options.mergeLane ? std::nullopt : options.lane;
    const std::optional<image::RomLane> merge = options.mergeLane ? options.lane : std::nullopt;
    const image::LoadResult loaded = loadImageFile(options, in, size, 0xFF, std::nullopt);
    if (!loaded.ok) return kExitUsage;
    // OUT keeps IN's addresses when it has addresses; a raw OUT starts at chip address 0.
    const std::uint32_t base = format == image::ImageFormat::Raw ? 0 : options.offset.value_or(0);
    if (const image::SaveResult saved = image::saveChipImage(out, loaded.bytes, format, 0xFF, merge, base);
        !saved.ok) {
        reportError(saved.error);
        return kExitUsage;
    }
    reportInfo(options, "converted " + image::streamName(in, false) + image::laneSuffix(split) + " (" + std::string(image::formatName(loaded.format)) +
                            ") to " + image::streamName(out, true) + image::laneSuffix(merge) + " (" + std::string(image::formatName(format)) +
                            "), " + std::to_string(size) + " bytes");
    return kExitOk;
}

// The hashes of the part of a file a chip holds, as ROM lists give them.
int hashImage(Session& session, bool /*haveIni*/) {
    const Options& options = session.options();
    const std::string& in = options.files[0];
    std::uint32_t size = 0;
    // A file's own size unless -c or --size says otherwise: the ini's last chip is no guide here.
    if (int status = inputImageSize(session, false, in, size); status != kExitOk) return status;
    const image::LoadResult loaded = loadImageFile(options, in, size, 0xFF, options.format);
    if (!loaded.ok) return kExitUsage;
    std::printf("%s\n", image::hashesLine(image::romHashes(loaded.bytes, options.allHashes)).c_str());
    const std::optional<image::RomLane> split = options.mergeLane ? std::nullopt : options.lane;
    reportInfo(options, image::streamName(in, false) + image::laneSuffix(split) + ": " + std::to_string(size) + " bytes");
    return kExitOk;
}

}  // namespace quorvel::cli
