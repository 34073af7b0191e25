// The shipped chip lists against the virtual board's catalogue of parts (the
// one table of datasheet figures the models are made from) and against
// docs/chip-facts.md: every listed part has a model of its size, identifier
// and programming-voltage window; every part the catalogue gives a list is in
// it; the lists keep their order; each part identifies itself on the board
// as its id= says; and the facts document names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

#include "module_rig.h"
#include "quorvel/host/chip_list.h"
#include "quorvel/sim/chip_model.h"

namespace quorvel::testing {
namespace {

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const sim::ChipCatalogueEntry* catalogueEntry(const std::string& part) {
    for (const sim::ChipCatalogueEntry& entry : sim::chipCatalogue())
        if (lower(entry.part) == lower(part)) return &entry;
    return nullptr;
}

host::ChipList stagedList(const std::string& module) {
    host::ChipList list;
    EXPECT_TRUE(list.load(ModuleRig::stageDir() + "/modules", module)) << module;
    return list;
}

void expectInWindow(const host::ChipEntry& chip, const sim::ChipCatalogueEntry& entry) {
    if (entry.facts.vppMax == 0) {
        EXPECT_EQ(chip.vpp, 0) << "a part without a programming voltage";
    } else {
        EXPECT_GE(chip.vpp, entry.facts.vppMin);
        EXPECT_LE(chip.vpp, entry.facts.vppMax);
    }
}

// A generic row has no identifier of its own: its virtual part must read as
// a maker row of its size (the check goes on) or as a code no row has (the
// check goes on with a note), never as a listed part of another size. A
// virtual part it does not program (the NMOS parts at 21 V and 25 V) is one
// the row's note tells the user of.
void expectAGenericRowFitsItsPart(const host::ChipList& list, const host::ChipEntry& chip,
                                  const sim::ChipCatalogueEntry& entry) {
    EXPECT_FALSE(chip.id) << "a generic row takes every listed part of its size, not one identifier";
    if (entry.facts.identifierConfirmed && chip.vid != 0) {
        for (const host::ChipEntry& row : list.chips())
            if (row.id == entry.facts.identifier) EXPECT_EQ(row.size, chip.size) << "reads as " << row.name;
    }
    const bool programs = chip.vpp >= entry.facts.vppMin && chip.vpp <= entry.facts.vppMax;
    if (!programs) EXPECT_FALSE(chip.note.empty()) << "its virtual part is not programmed by it, and it says nothing";
}

const char* const kModules[] = {"UVEPROM", "ERASEPROM", "JEDECFLASH", "FLASHVPP", "MCUPROG"};

class ShippedList : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedList, EveryPartHasAModelWithItsSizeIdentifierAndVoltages) {
    const std::string module = GetParam();
    const host::ChipList list = stagedList(module);
    std::set<std::string> names;
    for (const host::ChipEntry& chip : list.chips()) {
        SCOPED_TRACE(chip.name);
        EXPECT_TRUE(names.insert(lower(chip.name)).second) << "listed twice";
        const sim::ChipCatalogueEntry* entry = catalogueEntry(chip.name);
        ASSERT_NE(entry, nullptr) << "no model on the virtual board";
        EXPECT_EQ(entry->part, chip.name) << "the list cut or respelled the part number";
        EXPECT_EQ(entry->facts.module, module) << "the model belongs to another list, or to none";
        EXPECT_EQ(chip.size, entry->facts.size);
        EXPECT_EQ(chip.width, 8);
        EXPECT_FALSE(chip.mfr.empty()) << "no maker";
        if (host::isGenericRow(chip)) {
            expectAGenericRowFitsItsPart(list, chip, *entry);
        } else {
            ASSERT_EQ(chip.id.has_value(), entry->facts.identifierConfirmed)
                << "id= only where the identifier is confirmed, and then always";
            if (chip.id) {
                EXPECT_EQ(*chip.id, entry->facts.identifier);
            }
            expectInWindow(chip, *entry);
        }
        EXPECT_GE(chip.alguse[0], 1) << "names no algorithm group";
        EXPECT_NE(list.algDefAt(chip.alguse[0]), nullptr) << "names a group the list does not define";
    }
    for (const sim::ChipCatalogueEntry& entry : sim::chipCatalogue()) {
        if (entry.facts.module == module) {
            EXPECT_TRUE(names.count(lower(entry.part))) << entry.part << " is not listed";
        }
    }
}

TEST_P(ShippedList, KeepsItsOrderBySizeThenMaker) {
    const host::ChipList list = stagedList(GetParam());
    for (unsigned n = 2; n <= list.chipCount(); ++n) {
        const host::ChipEntry& before = *list.chipAt(n - 1);
        const host::ChipEntry& chip = *list.chipAt(n);
        SCOPED_TRACE(before.name + " before " + chip.name);
        EXPECT_LE(before.size, chip.size);
        if (before.size == chip.size) {
            EXPECT_LE(lower(before.mfr), lower(chip.mfr));
        }
    }
}

TEST_P(ShippedList, EveryPartIdentifiesItselfOnTheBoardAsItsIdSays) {
    const std::string module = GetParam();
    const host::ChipList list = stagedList(module);
    for (const host::ChipEntry& chip : list.chips()) {
        SCOPED_TRACE(chip.name);
        ModuleRig rig(lower(module), chip.name);
        ASSERT_TRUE(rig.started());
        ASSERT_TRUE(rig.selectChip(chip.name));
        EXPECT_EQ(rig.run(QV_CMD_SELECT), QV_OK) << "no row of the module fits";
        ASSERT_EQ(rig.run(QV_CMD_READ_ID), QV_OK);
        if (chip.id) {
            EXPECT_EQ(rig.cb().value, *chip.id);
        } else if (chip.vid == 0) {
            EXPECT_EQ(rig.cb().value, 0u) << "vid=0 leaves the part alone";
        }
        if (module == "JEDECFLASH" && chip.id) {
            // Software identification unlocks at the group's command
            // addresses, so this also shows the group fits the part.
            rig.cb().vid = 0;
            ASSERT_EQ(rig.run(QV_CMD_READ_ID), QV_OK);
            EXPECT_EQ(rig.cb().value, *chip.id) << "with the group's command addresses";
        }
        EXPECT_TRUE(rig.messages().empty()) << ::testing::PrintToString(rig.messages());
    }
}

TEST_P(ShippedList, NamesFitTheFifteenCharactersTheFormatKeeps) {
    // A longer name is cut when read, and the cut name is then not the one
    // a user or a script gives (an algorithm named on the command line).
    std::ifstream in(ModuleRig::stageDir() + "/modules/" + GetParam() + ".cfg", std::ios::binary);
    ASSERT_TRUE(in);
    std::string line;
    unsigned names = 0;
    while (std::getline(in, line)) {
        for (const std::string key : {"chip=", "algdef=", "mfr="}) {
            if (line.rfind(key, 0) != 0) continue;
            ++names;
            EXPECT_LE(line.size() - key.size(), host::kMaxCfgName) << line;
        }
    }
    EXPECT_GT(names, 0u);
}

TEST_P(ShippedList, TheFactsDocumentNamesEveryPart) {
    std::ifstream in(QUORVEL_CHIP_FACTS, std::ios::binary);
    ASSERT_TRUE(in) << QUORVEL_CHIP_FACTS;
    const std::string facts((std::istreambuf_iterator<char>(in)), {});
    const host::ChipList list = stagedList(GetParam());
    for (const host::ChipEntry& chip : list.chips())
        EXPECT_NE(facts.find(chip.name), std::string::npos) << chip.name;
}

// Rows of a module no part can reach, and why. A part listed for one of
// them fails the test below, so an entry cannot outlive its reason.
struct RowWithoutPart {
    const char* module;
    std::uint32_t size;
    const char* why;
};
const RowWithoutPart kRowsNoPartFits[] = {
    {"JEDECFLASH", 32768, "the row strobes the part's pin 1; the 32 KB parts found write pages or have /WE on pin 27"},
    {"FLASHVPP", 32768, "a 28-pin position: the 32 KB 28F parts found are sold in 32-pin packages"},
    {"FLASHVPP", 524288, "a 512 KB 28F part would need A18 and Vpp on the same socket pin"},
    {"MCUPROG", 2048, "the 2 KB parts found (AT89C2051) are 20-pin parts with another programming mode"},
    {"MCUPROG", 16384, "no 16 KB part found that programs with the module's modes and pulse"},
    {"MCUPROG", 32768, "the 32 KB parts found need P3.3, 6.5 V Vcc or figures not confirmed"},
};
bool named(const char* module, std::uint32_t size) {
    for (const RowWithoutPart& row : kRowsNoPartFits)
        if (module == std::string(row.module) && size == row.size) return true;
    return false;
}

TEST_P(ShippedList, EveryRowOfTheModuleIsReachedByAListedPart) {
    const std::string module = GetParam();
    const host::ChipList list = stagedList(module);
    // The module's own table, as Select finds it: every size from 512 bytes
    // to the board's 1 MB.
    ModuleRig rig(lower(module), "");
    ASSERT_TRUE(rig.started());
    unsigned rows = 0;
    for (std::uint32_t size = 512; size <= host::kBoardAddressLimit; size *= 2) {
        rig.cb().size = size;
        if (rig.run(QV_CMD_SELECT) != QV_OK) continue;
        ++rows;
        const bool reached = std::any_of(list.chips().begin(), list.chips().end(),
                                         [size](const host::ChipEntry& chip) { return chip.size == size; });
        SCOPED_TRACE(std::to_string(size) + " bytes");
        if (named(module.c_str(), size)) {
            EXPECT_FALSE(reached) << "a part is listed for a row said to have none";
        } else {
            EXPECT_TRUE(reached) << "no listed part for this row";
        }
    }
    EXPECT_GT(rows, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ShippedList, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace quorvel::testing
