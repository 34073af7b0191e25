// Making a chip current: ControlBlock fields, a blank image, command 1 and
// the option values, in that order.
#include <gtest/gtest.h>

#include "host_bed.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

class ApplyChip : public ::testing::Test {
protected:
    void SetUp() override {
        bed.module->publishOptions = true;
        bed.module->emptyval = 0x1A5;
        bed.startHost();
    }
    Host& host() { return *bed.host; }
    const OptionDescriptor& option(const char* name) {
        for (const OptionDescriptor* o = host().cb().options; o->kind; ++o)
            if (std::string(o->name) == name) return *o;
        throw std::runtime_error(name);
    }
    HostBed bed;
};

TEST_F(ApplyChip, WritesTheChipIntoTheControlBlockBeforeCommandOne) {
    ASSERT_NE(host().findChip("FIX256"), nullptr);
    host().applyChip(*host().chips().chipAt(1), true);
    const ControlBlock& cb = host().cb();
    EXPECT_EQ(cb.size, 32768u);
    EXPECT_EQ(cb.vcc, 50);
    EXPECT_EQ(cb.vpp, 125);
    EXPECT_EQ(cb.vid, 120);
    EXPECT_EQ(cb.wralg, 0);
    const int last = bed.module->calls - 1;
    EXPECT_EQ(bed.module->commands[last], QV_CMD_SELECT);
    EXPECT_EQ(bed.module->sizeAtCall[last], 32768u);
    EXPECT_EQ(bed.module->wralgAtCall[last], 0);
}

TEST_F(ApplyChip, BuildsABlankImageOfTheLowByteOfEmptyval) {
    bed.image.resetImage(4, 0x00);
    bed.image.setMark(1, true);
    host().applyChip(*host().chips().chipAt(1));
    EXPECT_EQ(bed.image.bytes(), std::vector<std::uint8_t>(32768, 0xA5));
    EXPECT_EQ(bed.image.markCount(), 0u);
}

TEST_F(ApplyChip, AZeroVccBecomesFiveVoltsWhileZeroVppAndVidStay) {
    host().applyChip(*host().chips().chipAt(2));
    EXPECT_EQ(host().cb().vcc, 50);
    EXPECT_EQ(host().cb().vpp, 0);
    EXPECT_EQ(host().cb().vid, 0);
    EXPECT_EQ(host().cb().wralg, 255);  // no alguse
}

TEST_F(ApplyChip, FillsTheOptionValuesFromTheChipsAlgorithm) {
    host().applyChip(*host().chips().chipAt(1), true);  // alguse=1: "Fast"
    EXPECT_EQ(option("DTpw").value, 25);
    EXPECT_EQ(option("WrAlg").value, 0);
    host().applyChip(*host().chips().chipAt(2));  // no alguse: the module defaults
    EXPECT_EQ(option("DTpw").value, kFixturePulseDefault);
    EXPECT_EQ(option("WrAlg").value, 255);
}

// A list holds one row per name (a second row of a name is left out).
TEST_F(ApplyChip, FindChipIgnoresCase) {
    const ChipEntry* chip = host().findChip("fix1k");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->size, 1024u);
    ASSERT_NE(host().findChip("fix256"), nullptr);
    EXPECT_EQ(host().findChip("fix256")->size, 32768u);
    EXPECT_EQ(host().findChip("novcc"), host().chips().chipAt(2));
    EXPECT_EQ(host().findChip("27C256"), nullptr);
}

TEST(ApplyChipWithoutModule, SetsTheFieldsButSendsNothing) {
    HostBed bed;
    Host& host = bed.makeHost(fixtureIni());
    host.chips().parse("chip=A\nsize=2K\n");
    host.applyChip(*host.chips().chipAt(1));
    EXPECT_EQ(host.cb().size, 2048u);
    EXPECT_EQ(bed.image.imageSize(), 2048u);
    EXPECT_EQ(bed.module->calls, 0);
}

} // namespace

// A row's note= and a maker's programming Vcc above the board's highest are
// told once per choice of the chip: not again until it is chosen again.
TEST_F(ApplyChip, TellsTheRowsNotesOnceEachTimeTheChipIsChosen) {
    host().chips().parse("chip=AT\nsize=32K\npvcc=65\n"
                         "chip=ST\nsize=32K\npvcc=60\n"
                         "chip=OLD\nsize=2K\nnote=OLD: programs at 12.5 V only\npvcc=70\n"
                         "chip=PLAIN\nsize=2K\n");
    const std::uint16_t table[] = {4, 45, 50, 55, 60};
    host().cb().VccTable = table;
    struct Case {
        const char* chip;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"AT", {"AT: the maker specifies 6.5 V Vcc for programming; the board gives 6.0 V"}},
        {"ST", {}},  // within the board's reach
        {"OLD", {"OLD: programs at 12.5 V only", "OLD: the maker specifies 7.0 V Vcc for programming; the board gives 6.0 V"}},
        {"PLAIN", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        host().applyChip(*host().findChip(c.chip));
        EXPECT_EQ(host().takeChipNotes(), c.notes);
        EXPECT_EQ(host().takeChipNotes(), std::vector<std::string>{}) << "told twice";
    }
    host().applyChip(*host().findChip("AT"));
    EXPECT_EQ(host().takeChipNotes().size(), 1u) << "chosen again, told again";
}
