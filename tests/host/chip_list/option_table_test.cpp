// What the Advanced Options dialog and the CLI's --alg and --set share:
// which entries can be edited, finding one by name, choosing a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quorvel/host/chip_list.h"
#include "quorvel/host/option_table.h"

namespace {

using namespace quorvel::host;

OptionDescriptor option(char kind, const char* name, int value, int def) {
    OptionDescriptor o{};
    o.kind = kind;
    std::memcpy(o.name, name, std::min(std::strlen(name), sizeof o.name - 1));
    o.value = value;
    o.def = def;
    return o;
}

struct OptionTable : ::testing::Test {
    std::vector<OptionDescriptor> table{
        option('D', "Tpw", 1, 100),
        option('h', "wralg", 0, 0),
        option('d', "Retry", 1, 25),
        option('B', "TPW", 1, 9), // a second entry of the same name
        OptionDescriptor{},
    };
    ChipList list;
    void SetUp() override { list.parse("chip=A\nalguse=1\nalgdef=First\ntpw=50\nalgdef=Second\nRetry=3\n"); }
};

TEST_F(OptionTable, KindsNamesAndCount) {
    EXPECT_EQ(optionCount(table.data()), 4u);
    EXPECT_EQ(optionCount(nullptr), 0u);
    EXPECT_EQ(optionName(table[0]), "Tpw");
    const struct {
        std::size_t index;
        bool algorithm, editable;
    } cases[] = {{0, false, true}, {1, true, false}, {2, false, false}, {3, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isAlgorithmOption(table[c.index]), c.algorithm) << c.index;
        EXPECT_EQ(isEditableOption(table[c.index]), c.editable) << c.index;
    }
}

TEST_F(OptionTable, FindsTheLastEntryOfANameInAnyCase) {
    EXPECT_EQ(findOption(table.data(), "tpw"), &table[3]);
    EXPECT_EQ(findOption(table.data(), "RETRY"), &table[2]);
    EXPECT_EQ(findOption(table.data(), "Vpp"), nullptr);
    EXPECT_EQ(findOption(nullptr, "Tpw"), nullptr);
}

TEST_F(OptionTable, ChoosingAGroupRefillsEveryValue) {
    EXPECT_EQ(algorithmIndex(list, "second"), std::optional<std::uint8_t>(1));
    EXPECT_EQ(algorithmIndex(list, "Third"), std::nullopt);
    ControlBlock cb{};
    cb.options = table.data();
    list.buildModuleDefaults(cb.options);
    table[0].value = 1234; // typed before the group changed: replaced
    chooseAlgorithm(cb, list, 1);
    EXPECT_EQ(cb.wralg, 1);
    EXPECT_EQ(table[0].value, 100);
    EXPECT_EQ(table[1].value, 1);
    EXPECT_EQ(table[2].value, 3);
    chooseAlgorithm(cb, list, 0);
    EXPECT_EQ(table[0].value, 50);
    EXPECT_EQ(table[2].value, 25);
}

} // namespace
