// quorvel-cli init: a starter quorvel.ini for the drivers and modules that
// sit beside the program, installed (<prefix>/lib/quorvel) or staged
// (<stage>/drivers, <stage>/modules).
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "file_commands.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/host/chip_names.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/file_lookup.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/sim/chip_model.h"

#ifndef QUORVEL_PLUGINS_FROM_BIN
#define QUORVEL_PLUGINS_FROM_BIN "../lib/quorvel"
#endif

namespace quorvel::cli {

namespace {

constexpr const char* kDefaultDriver = "portlatch.so";

struct PluginFolders {
    std::string drivers;
    std::string modules;
};

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, std::size_t(n));
    return exe.substr(0, exe.find_last_of('/'));
}

std::optional<PluginFolders> findPluginFolders() {
    const std::string bin = programFolder();
    const PluginFolders candidates[] = {
        {bin + "/../drivers", bin + "/../modules"},  // the build's stage folder
        {bin + "/" QUORVEL_PLUGINS_FROM_BIN, bin + "/" QUORVEL_PLUGINS_FROM_BIN},  // an installed tree
    };
    for (const PluginFolders& folders : candidates) {
        if (!isFile(folders.drivers + "/" + kDefaultDriver)) continue;
        const auto drivers = canonical(folders.drivers);
        const auto modules = canonical(folders.modules);
        if (drivers && modules) return PluginFolders{*drivers, *modules};
    }
    return std::nullopt;
}

// Module names: every <name>.so that has its chip list <NAME>.cfg beside it
// (the drivers have none). UVEPROM first, the others in name order.
std::vector<std::string> findModules(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= 3 || file.compare(file.size() - 3, 3, ".so") != 0) continue;
        const std::string name = platform::upperCase(file.substr(0, file.size() - 3));
        if (isFile(platform::findFile(folder, name + ".cfg"))) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if ((a == "UVEPROM") != (b == "UVEPROM")) return a == "UVEPROM";
        return a < b;
    });
    return names;
}

const sim::ChipCatalogueEntry* findPart(const std::string& part) {
    for (const sim::ChipCatalogueEntry& entry : sim::chipCatalogue())
        if (platform::equalsNoCase(entry.part, part)) return &entry;
    return nullptr;
}

struct ChipChoice {
    std::string module;
    std::string chip;
};

// The first module (in list order) whose chip list names the part.
std::optional<ChipChoice> moduleForChip(const std::string& folder, const std::vector<std::string>& modules,
                                        const std::string& part) {
    for (const std::string& module : modules) {
        host::ChipList list;
        if (!list.load(folder, module)) continue;
        for (const host::ChipEntry& chip : list.chips())
            if (platform::equalsNoCase(chip.name, part)) return ChipChoice{module, chip.name};
    }
    return std::nullopt;
}

}  // namespace

int initSettings(const Options& options, const std::string& iniPath) {
    const std::optional<PluginFolders> folders = findPluginFolders();
    if (!folders) {
        reportError("init: no drivers beside the program (looked in " + programFolder() + "/../drivers and " +
                    programFolder() + "/" QUORVEL_PLUGINS_FROM_BIN ")");
        return kExitUsage;
    }
    const std::vector<std::string> modules = findModules(folders->modules);
    if (modules.empty()) {
        reportError("init: no chip modules in " + folders->modules);
        return kExitUsage;
    }

    std::optional<ChipChoice> choice;
    std::string part;
    if (!options.virtualChip.empty()) {
        // A name of an earlier list: the part of the row that takes it now,
        // or why no row can.
        const host::FormerChipName* former = host::formerChipName(options.virtualChip);
        const sim::ChipCatalogueEntry* entry = findPart(options.virtualChip);
        if (former && former->now.empty()) {
            reportError("init: " + std::string(former->name) + " is not listed: " + std::string(former->reason));
            return kExitUsage;
        }
        if (former && !findPart(std::string(former->now))) {
            reportError("init: " + std::string(former->name) + " is listed as " + std::string(former->now) + " (" +
                        std::string(former->module) + "), which the virtual board does not model");
            return kExitUsage;
        }
        if (former) entry = findPart(std::string(former->now));
        if (!entry) {
            std::string known;
            for (const sim::ChipCatalogueEntry& e : sim::chipCatalogue()) known += " " + e.part;
            reportError("init: the virtual board has no part " + options.virtualChip + "; it has" + known);
            return kExitUsage;
        }
        part = entry->part;
        choice = former ? moduleForChip(folders->modules, {std::string(former->module)}, part)
                        : moduleForChip(folders->modules, modules, part);
        if (!choice) {
            reportError("init: no chip module lists " + part);
            return kExitUsage;
        }
    }

    if (isFile(iniPath) && platform::messageBox(iniPath + " exists. Replace it?", QV_MB_YESNO | QV_MB_ICONQUESTION) !=
                               QV_IDYES) {
        reportError("init: kept the existing " + iniPath + " (" +
                    suggest(options, "--yes init" + (options.virtualChip.empty()
                                                          ? std::string()
                                                          : " --virtual " + shellWord(options.virtualChip))) +
                    " replaces it)");
        return kExitUsage;
    }

    std::string ini = "; Settings of Quorvel and quorvel-cli in this folder, written by quorvel-cli init.\n";
    ini += "[modules]\n";
    for (std::size_t i = 0; i < modules.size(); ++i) ini += std::to_string(i + 1) + "=" + modules[i] + "\n";
    ini += "[main]\n";
    ini += "lastmodule=" + (choice ? choice->module : modules.front()) + "\n";
    if (choice) ini += "lastchip=" + choice->chip + "\n";
    ini += "moduledir=" + folders->modules + "\n";
    ini += "driver=" + folders->drivers + "/" + kDefaultDriver + "\n";
    ini += "port=888\n";
    ini += "[port]\n";
    if (choice) {
        ini += "access=sim\n[board]\nchip=" + part + "\n";
    } else {
        ini += "; ppdev reaches the /dev/parportN whose base is port (888 0x378, 632 0x278, 956 0x3BC)\n";
        ini += "access=ppdev\n";
    }
    const image::SaveResult saved = image::saveImage(
        iniPath, std::span(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size()), image::ImageFormat::Raw);
    if (!saved.ok) {
        reportError("init: " + saved.error);
        return kExitUsage;
    }
    reportInfo(options, "wrote " + iniPath + ": " + std::to_string(modules.size()) + " modules in " +
                            folders->modules + (choice ? ", the virtual board with " + part + " (" + choice->module + ")"
                                                       : ", a real board through ppdev"));
    return kExitOk;
}

}  // namespace quorvel::cli
