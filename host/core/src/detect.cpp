#include "quorvel/host/detect.h"

#include <cstdio>
#include <cstring>

#include "quorvel/host/cfg_tokenizer.h"
#include "quorvel/host/device_commands.h"
#include "quorvel/host/host.h"
#include "quorvel/host/option_table.h"
#include "quorvel/host/services.h"
#include "quorvel/host/voltage_text.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {

// One thing a row gives the module: its name as told and its value as text.
struct Setting {
    std::string name;
    std::string value;
    bool algorithm; // an option value of the row's algorithm
};

std::string volts(std::uint16_t tenths) { return formatVoltage(tenths) + " V"; }

const AlgDef* algorithmOf(const ChipList& chips, const ChipEntry& chip) {
    return chips.algDefAt(unsigned(wralgFor(chip)) + 1);
}

// Everything that decides how the module programs the row, in a fixed order.
std::vector<Setting> settingsOf(const ChipList& chips, const OptionDescriptor* options, const ChipEntry& chip) {
    std::vector<Setting> settings{
        {"size", std::to_string(chip.size) + " bytes", false},
        {"width", std::to_string(chip.width) + " bits", false},
        {"Vcc", volts(chip.vcc), false},
        {"Vpp", volts(chip.vpp), false},
        {"Vid", volts(chip.vid), false},
        {"lock", chip.lock.empty() ? "none" : chip.lock, false},
    };
    const AlgDef* def = algorithmOf(chips, chip);
    if (!options) {
        settings.push_back({"algorithm", def ? def->name : "-", true});
        return settings;
    }
    for (const OptionDescriptor* entry = options; entry->kind != 0; ++entry) {
        if (isAlgorithmOption(*entry)) continue;
        const std::string name = optionName(*entry);
        const CfgKeyValue* pair = def ? def->find(name) : nullptr;
        const std::int32_t value = pair ? pair->value : entry->def;
        char text[24];
        if (entry->kind == 'H' || entry->kind == 'h')
            std::snprintf(text, sizeof text, "%Xh", unsigned(value));
        else
            std::snprintf(text, sizeof text, "%d", int(value));
        settings.push_back({name, text, true});
    }
    return settings;
}

// How each match differs from the others: the settings not all equal.
std::vector<std::string> differencesOf(const ChipList& chips, const OptionDescriptor* options,
                                       const std::vector<unsigned>& matches) {
    std::vector<std::vector<Setting>> all;
    for (unsigned n : matches) all.push_back(settingsOf(chips, options, *chips.chipAt(n)));
    std::vector<bool> differs(all.front().size(), false);
    for (const auto& settings : all)
        for (std::size_t i = 0; i < settings.size(); ++i) differs[i] = differs[i] || settings[i].value != all[0][i].value;
    std::vector<std::string> texts;
    for (std::size_t m = 0; m < all.size(); ++m) {
        std::string chipPart, algorithmPart;
        for (std::size_t i = 0; i < all[m].size(); ++i) {
            if (!differs[i]) continue;
            std::string& part = all[m][i].algorithm ? algorithmPart : chipPart;
            part += (part.empty() ? "" : ", ") + all[m][i].name + " " + all[m][i].value;
        }
        if (!algorithmPart.empty()) {
            const AlgDef* def = algorithmOf(chips, *chips.chipAt(matches[m]));
            const std::string name = def && !def->name.empty() ? def->name : "module defaults";
            chipPart += (chipPart.empty() ? "" : ", ") + ("algorithm " + name + ": " + algorithmPart);
        }
        texts.push_back(chipPart);
    }
    return texts;
}

} // namespace

bool programAlike(const ChipList& chips, const OptionDescriptor* options, const ChipEntry& a, const ChipEntry& b) {
    const std::vector<Setting> x = settingsOf(chips, options, a), y = settingsOf(chips, options, b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].value != y[i].value) return false;
    return true;
}

Detection detectChip(Host& host) {
    Detection detection;
    if (!commandEnabled(host, QV_CMD_READ_ID)) return detection;
    const std::optional<int> result = callDeviceModule(host, QV_CMD_READ_ID);
    closeProgress();
    if (!result) return detection;
    detection.result = *result;
    detection.id = host.cb().value;
    if (*result != 0) {
        detection.outcome = Detection::Outcome::Failed;
        return detection;
    }
    const ChipList& chips = host.chips();
    for (unsigned n = 1; const ChipEntry* chip = chips.chipAt(n); ++n)
        if (chip->id && *chip->id == detection.id) detection.matches.push_back(n);
    if (detection.matches.empty()) {
        detection.outcome = Detection::Outcome::None;
    } else if (detection.matches.size() == 1) {
        detection.outcome = Detection::Outcome::One;
    } else {
        const ChipEntry& first = *chips.chipAt(detection.matches.front());
        bool alike = true;
        for (unsigned n : detection.matches)
            alike = alike && programAlike(chips, host.cb().options, first, *chips.chipAt(n));
        detection.outcome = alike ? Detection::Outcome::Alike : Detection::Outcome::Several;
        if (!alike) detection.differences = differencesOf(chips, host.cb().options, detection.matches);
    }
    return detection;
}

std::string detectionText(const Detection& detection, const ChipList& chips, std::string_view module) {
    const std::string id = identifierText(detection.id);
    const std::string moduleName(module);
    if (detection.outcome == Detection::Outcome::None && identifierOfEmptySocket(detection.id))
        return "No chip answers in the socket: the ID reads " + id + " (the socket is empty, or it holds a part " +
               moduleName + " cannot identify)";
    if (detection.outcome == Detection::Outcome::None) return "No chip of " + moduleName + " has ID " + id;
    if (detection.outcome == Detection::Outcome::Alike) {
        std::string others;
        for (std::size_t i = 1; i < detection.matches.size(); ++i)
            others += (others.empty() ? "" : ", ") + chips.chipAt(detection.matches[i])->name;
        return "ID " + id + ": " + others + (detection.matches.size() > 2 ? " are" : " is") + " the same part as " +
               chips.chipAt(detection.matches.front())->name + " for programming";
    }
    if (detection.outcome != Detection::Outcome::Several) return {};
    std::string text = "ID " + id + ": " + std::to_string(detection.matches.size()) + " chips of " + moduleName +
                       " have it and program differently:";
    for (std::size_t i = 0; i < detection.matches.size(); ++i)
        text += "\r\n" + chips.chipAt(detection.matches[i])->name + ": " +
                (i < detection.differences.size() ? detection.differences[i] : std::string());
    return text;
}

} // namespace quorvel::host
