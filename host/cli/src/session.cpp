#include "session.h"

#include "quorvel/image/rom_set_files.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quorvel/host/cfg_keys.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/host/chip_names.h"
#include "quorvel/host/doctor.h"
#include "quorvel/host/option_table.h"
#include "quorvel/host/settings.h"
#include "quorvel/host/voltage_text.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/profile.h"
#include "quorvel/sim/board.h"

namespace quorvel::cli {

image::LoadResult loadImageFile(const Options& options, const std::string& file, std::uint32_t size,
                                  std::uint8_t emptyByte, std::optional<image::ImageFormat> format) {
    const image::LongRawFile longRaw =
        options.truncate ? image::LongRawFile::TakeFirstBytes : image::LongRawFile::Refuse;
    // --split: the file is a ROM set and the chip takes its lane.
    const std::optional<image::RomLane> split = options.mergeLane ? std::nullopt : options.lane;
    image::LoadResult loaded;
    if (std::string error = imageSizeError(options, size); !error.empty()) {
        loaded.error = error;
        reportError(loaded.error);
        return loaded;
    }
    image::ReadOptions read;
    read.offset = options.offset.value_or(0);
    read.overlap = options.overlap;
    loaded = image::loadChipImage(file, size, emptyByte, format, split, longRaw, read);
    if (!loaded.ok) {
        if (loaded.longerThanChip) loaded.error += " (--truncate takes the first " + std::to_string(size) + " bytes)";
        if (options.overlap == image::Overlap::Refuse && loaded.error.find(" already holds ") != std::string::npos)
            loaded.error += " (--overlap last keeps the later record's bytes)";
        if (loaded.suggestedOffset) {
            // The same command line with the offset that fits.
            std::string command = "`quorvel-cli";
            for (const std::string& word : options.typed) command += " " + shellWord(word);
            command += " --offset " + image::addressText(*loaded.suggestedOffset) + "`";
            loaded.error += ": " + command + " loads it at chip address 0";
        }
        reportError(loaded.error);
    } else {
        for (const std::string& warning : loaded.warnings) reportError("warning: " + warning);
        if (!loaded.notice.empty()) reportInfo(options, loaded.notice);
    }
    return loaded;
}

std::string imageSizeError(const Options& options, std::uint32_t chipSize) {
    const bool convert = options.command == "convert" || options.command == "hash";
    const std::uint32_t limit = convert ? image::kMaxConvertImage : image::kMaxChipImage;
    if (chipSize > limit)
        return convert ? options.command + ": an image of " + std::to_string(chipSize) + " bytes is more than its limit of " +
                             std::to_string(limit) + " bytes (16 MB)"
                       : "the chip's " + std::to_string(chipSize) + " bytes are more than the board's largest chip (" +
                             std::to_string(limit) + " bytes)";
    const std::uint64_t whole = std::uint64_t(chipSize) * (options.lane ? options.lane->chips : 1);
    if (options.offset && *options.offset + whole > (std::uint64_t(1) << 32))
        return "--offset " + image::addressText(*options.offset) + ": " + std::to_string(whole) +
               " bytes from there go past 4 GiB";
    return {};
}

std::string terminalSaveError(const std::string& file, image::ImageFormat format) {
    if (file != image::kStandardStream || format != image::ImageFormat::Raw || !::isatty(STDOUT_FILENO)) return {};
    return "standard output is a terminal: a raw image goes to a file or a pipe (`> FILE`, `| ...`), or give "
           "--format ihex or srec";
}

std::string offsetSaveError(const Options& options, image::ImageFormat format) {
    if (options.offset.value_or(0) == 0 || format != image::ImageFormat::Raw) return {};
    return "--offset " + image::addressText(*options.offset) +
           ": a raw file has no addresses; write ihex or srec (--format) to place the image there";
}

void reportInfo(const Options& options, const std::string& text) {
    if (!options.quiet) printLines(stderr, text);
}

std::string shellWord(std::string_view word) {
    bool plain = !word.empty();
    for (char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_./=:", c) != nullptr);
    if (plain) return std::string(word);
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string suggest(const Options& options, std::string_view words, bool sameModuleAndChip) {
    std::string command = "`quorvel-cli";
    if (!options.ini.empty()) command += " --ini " + shellWord(options.ini);
    if (sameModuleAndChip && !options.module.empty()) command += " -m " + shellWord(options.module);
    if (sameModuleAndChip && !options.chip.empty()) command += " -c " + shellWord(options.chip);
    return command + " " + std::string(words) + "`";
}

Session::Session(const Options& options, std::string folder, std::string iniPath, TerminalProgress& progress,
                 const TerminalMessages& messages)
    : m_options(options), m_messages(messages), m_host(std::make_unique<host::Host>(std::move(folder))) {
    if (iniPath != m_host->iniPath()) m_host->profile().setPath(std::move(iniPath));
    m_host->setImageOwner(&m_image);
    m_host->setProgressUi(&progress);
}

Session::~Session() = default;

int Session::readSettings() {
    if (m_settingsRead) return kExitOk;
    const int read = m_host->readStartSettings();
    if (read == host::kStartupNoModules) {
        reportError("no modules in " + m_host->profile().path() + " (" + suggest(m_options, "--yes init") +
                    " replaces it with a starter file)");
        return kExitUsage;
    }
    if (read != host::kStartupOk) return kExitUsage;
    m_settingsRead = true;
    return kExitOk;
}

std::string Session::moduleName() const {
    return m_options.module.empty() ? m_host->settings().lastmodule : platform::upperCase(m_options.module);
}

int Session::loadChipList() {
    if (int status = readSettings(); status != kExitOk) return status;
    if (m_host->chips().load(m_host->settings().moduledir, moduleName())) return kExitOk;
    // The host's message ("Check ModuleDirectry ...") has said where it looked.
    reportModuleChoice();
    return kExitUsage;
}

void Session::reportModuleChoice() const {
    const host::HostSettings& settings = m_host->settings();
    const std::string name = moduleName();
    for (const std::string& module : settings.modules) {
        if (platform::equalsNoCase(module, name)) {
            reportError(name + " is not complete in " + settings.moduledir + " (" + suggest(m_options, "modules") +
                        " shows which modules have a library there)");
            return;
        }
    }
    std::string names;
    for (const std::string& module : settings.modules) names += (names.empty() ? "" : ", ") + module;
    reportError(name + " is not a module of " + m_host->profile().path() + "; its modules are " + names + " (" +
                suggest(m_options, "modules") + " lists them)");
}

bool Session::onVirtualBoard() const { return m_host->settings().port.virtualBoard(); }

bool Session::moduleConfigured(std::string_view name) const {
    for (const std::string& module : m_host->settings().modules)
        if (platform::equalsNoCase(module, name)) return true;
    return false;
}

int Session::start() {
    if (int status = readSettings(); status != kExitOk) return status;
    m_host->settings().lastmodule = moduleName();
    // Driver, then module: the start-up order, with this run's module.
    if (!m_host->bindDriver()) return kExitUsage;
    if (const int tested = m_host->portTestResult(); tested != 0) {
        using Kind = host::PortTestVerdict::Kind;
        const host::PortTestVerdict verdict = host::explainPortTest(host::portChoiceOf(*m_host), tested);
        // The board tester's walking one drives the lines of a board that
        // answers wrongly, for a meter to follow; with no port, or nothing on
        // it, there is nothing to exercise.
        if (m_options.command == "test" && verdict.kind != Kind::BoardFaulty) {
            reportError("the board test did not run: " + verdict.reason);
            return kExitUsage;
        }
        if (m_options.command != "test") {
            reportError("the board did not pass the driver's test; nothing done" +
                        (moduleConfigured("TEST") && verdict.kind == Kind::BoardFaulty
                             ? " (" + suggest(m_options, "-m TEST -c 'Walking one' test") + " exercises the board)"
                             : std::string()));
            return kExitUsage;
        }
    }
    if (!m_host->bindModule(m_host->settings().lastmodule)) {
        reportModuleChoice();
        return kExitUsage;
    }
    if (int status = selectChip(); status != kExitOk) return status;
    return applyOverrides();
}

int Session::selectChip() {
    const std::string name = m_options.chip.empty() ? m_host->settings().lastchip : m_options.chip;
    if (name.empty()) {
        reportError("no chip chosen: give -c CHIP (" + suggest(m_options, "chips -m " + moduleName()) +
                    " lists them)");
        return kExitUsage;
    }
    const host::ChipLookup lookup = host::lookUpChip(*m_host, name);
    m_chip = lookup.chip;
    if (!m_chip) {
        reportError(!lookup.refusal.empty() ? lookup.refusal
                                            : "no chip " + name + " in the chip list of " + moduleName() + " (" +
                                                  suggest(m_options, "chips -m " + moduleName()) + " lists them)");
        return kExitUsage;
    }
    if (!lookup.note.empty()) reportInfo(m_options, lookup.note);
    m_host->settings().lastchip = m_chip->name;
    // As choosing a chip after a module change does in the program.
    m_host->applyChip(*m_chip, true);
    for (const std::string& note : m_host->takeChipNotes()) reportInfo(m_options, note);
    return kExitOk;
}

namespace {

bool inTable(const std::uint16_t* table, unsigned value) {
    if (!table) return false;
    for (unsigned i = 1; i <= table[0]; ++i)
        if (table[i] == value) return true;
    return false;
}

std::string tableText(const std::uint16_t* table) {
    std::string text;
    if (!table) return text;
    for (unsigned i = 1; i <= table[0]; ++i) text += (i > 1 ? " " : "") + host::formatVoltage(table[i]);
    return text;
}


// Decimal or 0x hex, the whole text.
std::optional<std::int32_t> parseOptionValue(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return std::int32_t(value);
}

}  // namespace

int Session::applyOverrides() {
    ControlBlock& cb = m_host->cb();
    if (m_options.forceWrite) cb.forcewr = *m_options.forceWrite;
    if (m_options.writeCheck) cb.checkwr = *m_options.writeCheck;
    if (m_options.testInsertion) cb.testins = *m_options.testInsertion;

    struct Supply {
        const char* name;
        const std::optional<unsigned>& value;
        const std::uint16_t* table;
        std::uint16_t& field;
        bool noneAllowed;
    };
    const Supply supplies[] = {
        {"--vcc", m_options.vcc, cb.VccTable, cb.vcc, false},
        {"--vpp", m_options.vpp, cb.VppTable, cb.vpp, false},
        {"--vid", m_options.vid, cb.VidTable, cb.vid, true},
    };
    for (const Supply& supply : supplies) {
        if (!supply.value) continue;
        if (!(supply.noneAllowed && *supply.value == 0) && !inTable(supply.table, *supply.value)) {
            // The value as given, not rounded to the half-volt step it lies in.
            const std::string given = std::to_string(*supply.value / 10) + "." + std::to_string(*supply.value % 10);
            reportError(std::string(supply.name) + " " + given + ": the driver offers " +
                        tableText(supply.table));
            return kExitUsage;
        }
        supply.field = std::uint16_t(*supply.value);
    }

    if (!m_options.algorithm.empty()) {
        const auto& defs = m_host->chips().algDefs();
        const std::optional<std::uint8_t> index = host::algorithmIndex(m_host->chips(), m_options.algorithm);
        if (!index) {
            std::string names;
            for (const host::AlgDef& def : defs) names += (names.empty() ? "\"" : ", \"") + def.name + "\"";
            reportError("--alg " + m_options.algorithm + ": the chip list of " + moduleName() + " has " +
                        (defs.empty() ? std::string("no algorithm groups") : names));
            return kExitUsage;
        }
        host::chooseAlgorithm(cb, m_host->chips(), *index);
    }

    for (const auto& [name, text] : m_options.settings) {
        OptionDescriptor* entry = host::findOption(cb.options, name);
        if (!entry) {
            std::string names;
            for (const OptionDescriptor* e = cb.options; e && e->kind; ++e)
                names += (names.empty() ? "" : ", ") + host::optionName(*e);
            reportError("--set " + name + ": " + moduleName() + " has " +
                        (names.empty() ? std::string("no options") : "the options " + names));
            return kExitUsage;
        }
        if (host::isAlgorithmOption(*entry)) {
            reportError("--set " + name + ": choose the algorithm group with --alg");
            return kExitUsage;
        }
        if (!host::isEditableOption(*entry)) {
            reportError("--set " + name + ": the option is read-only");
            return kExitUsage;
        }
        const std::optional<std::int32_t> value = parseOptionValue(text);
        if (!value) {
            reportError("--set " + name + "=" + text + ": not a number");
            return kExitUsage;
        }
        // The bounds a chip list's algorithm values keep to hold here too.
        if (const host::AlgValueBound* bound = host::algValueBound(moduleName(), host::optionName(*entry));
            bound && (*value < 0 || *value > bound->max)) {
            reportError("--set " + name + "=" + text + ": " + host::optionName(*entry) + " is from 0 to " +
                        std::to_string(bound->max) + " (" + std::string(bound->why) + ")");
            return kExitUsage;
        }
        entry->value = *value;
    }
    return kExitOk;
}

bool Session::virtualChipStored() { return sim::board().saveChip(); }

int Session::saveIfAsked() {
    if (!m_options.save) return kExitOk;
    if (m_host->moduleBound()) m_host->settings().lastmodule = m_host->boundModule();
    return m_host->saveSettings() ? kExitOk : kExitUsage;
}

}  // namespace quorvel::cli
