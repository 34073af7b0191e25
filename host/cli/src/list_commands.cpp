#include <sys/stat.h>

#include <cstdio>

#include "file_commands.h"
#include "quorvel/hexedit/rom_set_files.h"
#include "quorvel/hexedit/image_formats.h"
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
        if (equalNoCase(name, settings.lastmodule)) notes += " (last used)";
        if (!present) notes += " (no library in the module folder)";
        if (notes.empty())
            std::printf("%s\n", name.c_str());
        else
            std::printf("%-12s%s\n", name.c_str(), notes.c_str());
    }
    return kExitOk;
}

int listChips(Session& session) {
    if (int status = session.loadChipList(); status != kExitOk) return status;
    const host::ChipList& chips = session.host().chips();
    // The refused lines are told already; a list they emptied is no list.
    if (chips.chipCount() == 0 && !chips.refused().empty()) {
        reportError("no chip of " + session.moduleName() + " could be taken from its chip list");
        return kExitUsage;
    }
    const std::string find = session.options().find.value_or("");
    unsigned listed = 0;
    std::printf("%-15s %-15s %8s %5s %5s %5s %-8s  %s\n", "chip", "maker", "bytes", "Vcc", "Vpp", "Vid", "id",
                "algorithm");
    for (const host::ChipEntry& chip : chips.chips()) {
        if (!host::chipNameContains(chip, find)) continue;
        const std::uint8_t wralg = host::wralgFor(chip);
        const host::AlgDef* alg = wralg == 255 ? nullptr : chips.algDefAt(unsigned(wralg) + 1);
        const std::string id = chip.id ? host::identifierText(*chip.id) : "-";
        const char* maker = chip.mfr.empty() ? "-" : chip.mfr.c_str();
        std::printf("%-15s %-15s %8u %5s %5s %5s %-8s  %s\n", chip.name.c_str(), maker, chip.size,
                    voltsText(chip.vcc).c_str(), voltsText(chip.vpp).c_str(), voltsText(chip.vid).c_str(), id.c_str(),
                    alg ? alg->name.c_str() : "-");
        ++listed;
    }
    if (listed == 0 && !find.empty()) {
        reportError("no chip of " + session.moduleName() + " has \"" + find + "\" in its name");
        return kExitChipFailed;
    }
    return kExitOk;
}

int convertImage(Session& session, bool haveIni) {
    const Options& options = session.options();
    const std::string& in = options.files[0];
    const std::string& out = options.files[1];
    std::uint32_t size = 0;
    if (options.size) {
        size = *options.size;
    } else if (haveIni || !options.chip.empty()) {
        if (int status = session.loadChipList(); status != kExitOk) return status;
        const std::string name = options.chip.empty() ? session.host().settings().lastchip : options.chip;
        const host::ChipEntry* chip = session.host().findChip(name);
        if (!chip) {
            reportError("convert: no chip " + (name.empty() ? std::string("chosen") : name) + "; give -c CHIP or --size N");
            return kExitUsage;
        }
        size = chip->size;
    } else {
        struct stat info {};
        if (hexedit::formatFromName(in).value_or(hexedit::ImageFormat::Raw) != hexedit::ImageFormat::Raw ||
            ::stat(in.c_str(), &info) != 0 || info.st_size <= 0 || info.st_size > 0xFFFFFFFFll) {
            reportError("convert: give -c CHIP or --size N for the image size");
            return kExitUsage;
        }
        size = std::uint32_t(info.st_size);
        // A raw set file without a chip: each chip has its share.
        if (options.lane && !options.mergeLane) size /= options.lane->chips;
    }
    const hexedit::ImageFormat format = options.format.value_or(hexedit::formatForSave(out));
    if (const hexedit::SaveResult check = hexedit::checkSavable(out); !check.ok) {
        reportError(check.error);
        return kExitUsage;
    }
    // The size is the chip's: --split takes lane K of a set file IN, --merge
    // puts IN into lane K of the set file OUT. 0xFF: every module's empty
    // value. The format of IN from its name or contents.
    const std::optional<hexedit::RomLane> split = options.mergeLane ? std::nullopt : options.lane;
    const std::optional<hexedit::RomLane> merge = options.mergeLane ? options.lane : std::nullopt;
    const hexedit::LoadResult loaded = loadImageFile(options, in, size, 0xFF, std::nullopt);
    if (!loaded.ok) return kExitUsage;
    if (const hexedit::SaveResult saved = hexedit::saveChipImage(out, loaded.bytes, format, 0xFF, merge); !saved.ok) {
        reportError(saved.error);
        return kExitUsage;
    }
    reportInfo(options, "converted " + in + hexedit::laneSuffix(split) + " (" + std::string(hexedit::formatName(loaded.format)) +
                            ") to " + out + hexedit::laneSuffix(merge) + " (" + std::string(hexedit::formatName(format)) +
                            "), " + std::to_string(size) + " bytes");
    return kExitOk;
}

}  // namespace quorvel::cli
