#include "quorvel/host/option_table.h"

#include <cctype>
#include <cstring>

#include "quorvel/host/chip_list.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

std::string optionName(const OptionDescriptor& entry) {
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

bool isAlgorithmOption(const OptionDescriptor& entry) {
    return platform::equalsNoCase(optionName(entry), "WrAlg");
}

bool isEditableOption(const OptionDescriptor& entry) {
    return std::isupper(static_cast<unsigned char>(entry.kind)) != 0;
}

std::size_t optionCount(const OptionDescriptor* table) {
    std::size_t n = 0;
    while (table && table[n].kind != 0) ++n;
    return n;
}

OptionDescriptor* findOption(OptionDescriptor* table, std::string_view name) {
    OptionDescriptor* found = nullptr;
    for (OptionDescriptor* entry = table; entry && entry->kind; ++entry)
        if (platform::equalsNoCase(optionName(*entry), name)) found = entry;
    return found;
}

std::optional<std::uint8_t> algorithmIndex(const ChipList& chips, std::string_view name) {
    const auto& defs = chips.algDefs();
    for (std::size_t k = 0; k < defs.size() && k < kNoAlgorithm; ++k)
        if (platform::equalsNoCase(defs[k].name, name)) return std::uint8_t(k);
    return std::nullopt;
}

void chooseAlgorithm(ControlBlock& cb, const ChipList& chips, std::uint8_t wralg) {
    cb.wralg = wralg;
    if (cb.options) fillOptionValues(cb.options, chips, wralg);
}

} // namespace quorvel::host
