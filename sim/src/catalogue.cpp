#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/text_case.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::sim {
namespace {
// Built on first use: the model files register from their static initialisers.
std::vector<ChipCatalogueEntry>& entries() {
    static std::vector<ChipCatalogueEntry> catalogue;
    return catalogue;
}

const ChipCatalogueEntry* find(std::string_view part) {
    for (const ChipCatalogueEntry& entry : entries())
        if (platform::equalsNoCase(entry.part, part)) return &entry;
    return nullptr;
}
} // namespace

bool registerChipModel(ChipCatalogueEntry entry) {
    if (entry.part.empty() || !entry.make || find(entry.part)) {
        platform::tellUser("virtual board: chip model \"" + entry.part + "\" not registered (empty or twice)");
        return false;
    }
    entries().push_back(std::move(entry));
    return true;
}

const std::vector<ChipCatalogueEntry>& chipCatalogue() { return entries(); }

std::unique_ptr<ChipModel> makeChipModel(std::string_view part, const ChipFaults& faults) {
    const ChipCatalogueEntry* entry = find(part);
    return entry ? entry->make(faults) : nullptr;
}

} // namespace quorvel::sim
