// Every programming module on the virtual board: image bytes of 0xFF are not
// programmed, and the write ends as before. Pulses are counted at the port:
// each module's program operation has one word that nothing else in a write
// issues.
#include "module_rig.h"
#include "rig_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../jedecflash/port_tap.h"
#include "firmware_image.h"

namespace quorvel::testing {
namespace {

struct ModulePart {
    const char* module;
    const char* part;
    int pulseWord; // once per program operation
    int clashByte; // an image byte that would give the same word as data (-1: none)
};

const ModulePart kParts[] = {
    {"uveprom", "27C256", 0x0B60, -1},       // plB | high voltage: the pulse itself
    {"eraseprom", "W27C512", 0x0B60, -1},
    {"jedecflash", "SST39SF512", 0x0DA0, 0xA0}, // the program command after the unlock cycles
    {"flashvpp", "28F512", 0x0D40, 0x40},    // the program set-up command
    {"mcuprog", "AT89C51", 0x0BE6, -1},      // PROG low
};

// No byte of the image may look like the pulse word.
std::vector<std::uint8_t> withoutClash(std::vector<std::uint8_t> bytes, const ModulePart& p) {
    if (p.clashByte < 0) return bytes;
    std::replace(bytes.begin(), bytes.end(), std::uint8_t(p.clashByte), std::uint8_t(p.clashByte + 1));
    return bytes;
}

struct WriteRun {
    int result = -1;
    std::vector<std::uint32_t> steps;
    std::size_t pulses = 0;
    std::vector<std::uint8_t> chip; // read back afterwards
};

// A write of `image` on a new (blank) chip with the host's default flags.
WriteRun writeOnBlankChip(const ModulePart& p, const std::vector<std::uint8_t>& image) {
    WriteRun run;
    ModuleRig rig(moduleSetup(p.module, p.part));
    if (!rig.selectChip(p.part) || rig.cb().size != image.size()) {
        ADD_FAILURE() << p.part << " not selected";
        return run;
    }
    rig.cb().forcewr = 1;
    rig.cb().checkwr = 1;
    rig.image().setData(image);
    {
        PortTap tap(rig.cb());
        run.result = rig.runDeviceCommand(QV_CMD_WRITE);
        run.pulses = tap.count(p.pulseWord);
    }
    run.steps = progressSteps(rig.progress());
    EXPECT_TRUE(boardAtRest(rig));
    rig.image().resetImage(std::uint32_t(image.size()), 0x00);
    EXPECT_EQ(rig.run(QV_CMD_READ), 0);
    run.chip = rig.image().bytes();
    return run;
}

std::uint32_t sizeOf(const ModulePart& p) {
    ModuleRig rig(moduleSetup(p.module, p.part));
    return rig.selectChip(p.part) ? rig.cb().size : 0;
}

class ErasedBytesOnBoard : public ::testing::TestWithParam<ModulePart> {};

TEST_P(ErasedBytesOnBoard, FirmwareImageEndsAsBeforeWithAPulseOnlyForOtherBytes) {
    const ModulePart& p = GetParam();
    const std::uint32_t size = sizeOf(p);
    ASSERT_GT(size, 0u);
    // Reference: no 0xFF at all, so every byte is programmed as it always was.
    auto reference = withoutClash(randomImage(size, 3), p);
    std::replace(reference.begin(), reference.end(), std::uint8_t(0xFF), std::uint8_t(0xFE));
    const auto firmware = withoutClash(firmwareImage(size, 7), p);
    const auto erased = std::size_t(std::count(firmware.begin(), firmware.end(), 0xFF));
    ASSERT_GT(erased, size / 3);

    const WriteRun all = writeOnBlankChip(p, reference);
    EXPECT_EQ(all.result, 0);
    EXPECT_TRUE(all.chip == reference);
    EXPECT_EQ(all.pulses, size) << "one program operation a byte";

    const WriteRun run = writeOnBlankChip(p, firmware);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.chip == firmware) << "the chip holds the image";
    EXPECT_EQ(run.steps, all.steps) << "the same progress steps";
    EXPECT_EQ(run.steps.size(), 64u);
    EXPECT_EQ(run.pulses, size - erased) << "no program operation for the 0xFF bytes";
}

TEST_P(ErasedBytesOnBoard, ErasedImageByteOverAProgrammedChipByteFailsThere) {
    const ModulePart& p = GetParam();
    ModuleRig rig(moduleSetup(p.module, p.part));
    ASSERT_TRUE(rig.selectChip(p.part));
    const std::uint32_t size = rig.cb().size;
    const auto firmware = firmwareImage(size, 11);
    rig.image().setData(firmware);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);

    std::uint32_t at = size / 8;
    while (firmware[at] == 0xFF) ++at;
    rig.image().setByte(at, 0xFF);
    rig.cb().forcewr = 1; // "force write" does not make a 0xFF byte a program operation
    rig.cb().checkwr = 1;
    rig.boxes().clear();
    EXPECT_EQ(rig.runDeviceCommand(QV_CMD_WRITE), QV_PROGRAM_FAILED);
    EXPECT_EQ(rig.cb().adr, at);
    EXPECT_EQ(rig.cb().value, firmware[at]);
    EXPECT_EQ(rig.messages(), std::vector<std::string>{writeFailedReport(rig, at, firmware[at])});
    EXPECT_TRUE(boardAtRest(rig));

    rig.image().resetImage(size, 0x00);
    ASSERT_EQ(rig.run(QV_CMD_READ), 0);
    EXPECT_EQ(rig.image().bytes()[at], firmware[at]) << "the chip byte is left as it was";
}

// A blank check that fails gives the address and the byte it found there,
// so that the host can name both.
TEST_P(ErasedBytesOnBoard, ABlankCheckNamesTheByteItFound) {
    const ModulePart& p = GetParam();
    ModuleRig rig(moduleSetup(p.module, p.part));
    ASSERT_TRUE(rig.selectChip(p.part));
    const std::uint32_t size = rig.cb().size;
    std::vector<std::uint8_t> image(size, 0xFF);
    image[size / 3] = 0x5C;
    image[size / 2] = 0x00;
    rig.image().setData(image);
    ASSERT_EQ(rig.run(QV_CMD_WRITE), 0);
    rig.cb().value = 0;
    EXPECT_EQ(rig.run(QV_CMD_BLANK), QV_NOT_BLANK);
    EXPECT_EQ(rig.cb().adr, size / 3);
    EXPECT_EQ(rig.cb().value, 0x5Cu);
    EXPECT_TRUE(boardAtRest(rig));
}

INSTANTIATE_TEST_SUITE_P(EveryProgrammingModule, ErasedBytesOnBoard, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.module); });

} // namespace
} // namespace quorvel::testing
