// The module defaults and how option values are filled from an algorithm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quorvel/host/chip_list.h"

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

struct FillOptionValues : ::testing::Test {
    // A module's table: values as the module set them, then the terminator.
    std::vector<OptionDescriptor> table{
        option('D', "Tpw", 1, 100),
        option('H', "WrAlg", 1, 0),
        option('d', "Retry", 1, 25),
        option('B', "Mask", 1, 0x0F),
        OptionDescriptor{},
    };
    ChipList list;

    void SetUp() override {
        list.parse(
            "chip=A\nalguse=1\nchip=B\nalguse=2\nchip=C\n"
            "algdef=First\ntpw=50\n"
            "algdef=Second\nTpw=1K\nTPW=7\nRetry=3\nWRALG=9\n"
            "algdef=Bare\n");
        list.buildModuleDefaults(table.data());
    }
    std::vector<int> values() const {
        std::vector<int> v;
        for (std::size_t i = 0; i + 1 < table.size(); ++i) v.push_back(table[i].value);
        return v;
    }
};

TEST_F(FillOptionValues, FilledFromTheChosenAlgorithm) {
    const struct {
        std::uint8_t wralg;
        std::vector<int> values; // Tpw, WrAlg, Retry, Mask
    } cases[] = {
        {0, {50, 0, 25, 0x0F}},    // names match without regard to case; others get def
        {1, {7, 1, 3, 0x0F}},      // the later of two values; WrAlg always gets wralg
        {2, {100, 2, 25, 0x0F}},   // a definition without pairs: every def
        {255, {100, 255, 25, 0x0F}}, // the module defaults
        {7, {100, 7, 25, 0x0F}},   // past the last definition: every def
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.wralg));
        fillOptionValues(table.data(), list, c.wralg);
        EXPECT_EQ(values(), c.values);
    }
}

TEST_F(FillOptionValues, ChipsAlgorithmPicksTheDefinition) {
    fillOptionValues(table.data(), list, wralgFor(*list.chipAt(2))); // alguse=2
    EXPECT_EQ(values(), (std::vector<int>{7, 1, 3, 0x0F}));
    fillOptionValues(table.data(), list, wralgFor(*list.chipAt(3))); // no alguse
    EXPECT_EQ(values(), (std::vector<int>{100, 255, 25, 0x0F}));
}

TEST_F(FillOptionValues, NothingChangesWithoutAnAlgorithmOrATable) {
    ChipList noAlgorithms;
    noAlgorithms.parse("chip=A\n");
    noAlgorithms.buildModuleDefaults(table.data());
    fillOptionValues(table.data(), noAlgorithms, 255);
    EXPECT_EQ(values(), (std::vector<int>{1, 1, 1, 1}));
    fillOptionValues(nullptr, list, 0); // no table: nothing to do, nothing to crash
}

TEST_F(FillOptionValues, ModuleDefaultsFollowTheTable) {
    const AlgDef& defaults = *list.algDefAt(256);
    ASSERT_EQ(defaults.params.size(), 4u);
    EXPECT_EQ(defaults.find("tpw")->value, 100);
    EXPECT_EQ(defaults.find("WrAlg")->value, 0);
    EXPECT_EQ(defaults.find("Mask")->value, 0x0F);

    list.buildModuleDefaults(nullptr);
    EXPECT_TRUE(list.algDefAt(256)->params.empty());
    const OptionDescriptor onlyTerminator{};
    list.buildModuleDefaults(&onlyTerminator);
    EXPECT_TRUE(list.algDefAt(256)->params.empty());
}

TEST_F(FillOptionValues, ReadingAnotherFileKeepsTheModuleDefaults) {
    list.parse("chip=Z\n");
    EXPECT_EQ(list.algDefAt(256)->params.size(), 4u);
}

TEST_F(FillOptionValues, FourteenCharacterNamesMatch) {
    std::vector<OptionDescriptor> longNames{option('D', "ABCDEFGHIJKLMN", 0, 1), OptionDescriptor{}};
    ChipList l;
    l.parse("algdef=X\nabcdefghijklmn=42\n");
    fillOptionValues(longNames.data(), l, 0);
    EXPECT_EQ(longNames[0].value, 42);
}

} // namespace
