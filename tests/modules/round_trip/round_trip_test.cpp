// Every row of every programming module through the whole round trip on the
// virtual board, by the staged driver and the real host: write, read back,
// compare (equal, then one byte changed), blank check of a written chip,
// erase where the module can, and Read ID. What differs between modules is
// data in kModules; the parts, one per row of each module's table, in kParts.
#include "erase_progress.h"
#include "module_rig.h"
#include "rig_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvel::testing {
namespace {

struct Part;
using Image = std::vector<std::uint8_t>;

// What one module does differently in the round trip.
struct Module {
    const char* name;
    // Set on the rig after the chip is selected (may assert).
    void (*prepare)(ModuleRig&) = nullptr;
    // The image to write; the same seed gives the same image.
    Image (*image)(const Part&, unsigned seed) = nullptr;
    // The byte changed for the failing compare, and how; none if null.
    std::uint32_t (*changedAt)(const Part&) = nullptr;
    std::uint8_t changeMask = 0;
    bool newChipBlank = false;          // Blank check passes before the write
    bool blankFailGivesAddress = false; // adr = the first non-FF byte
    const char* blankFailMessage = nullptr;
    bool blankFailClosesWindow = false; // the module itself, before the host's reports
    bool erases = false;
    // Checks on the erase's progress events, if any.
    void (*checkErase)(const RecordingProgress&, const Part&) = nullptr;
    bool rewritesAfterErase = false; // a second round trip on the erased chip
    // Read ID: the exact "ID: %08X" of Part::id, or the last message starts with this.
    bool readsId = false;
    const char* idPrefix = nullptr;
};

struct Part {
    const Module* module;
    const char* part;             // in the socket
    std::uint32_t size;           // the row's image size
    const char* chipRow = nullptr; // the chip list row, when not the part's name
    std::uint32_t id = 0;          // as Read ID shows it
    std::uint32_t flash = 0;       // bytes the part really has, when fewer than size
};

// FF up to `firstNonBlank`, random bytes from there, the first of them not FF.
Image blankUpTo(std::uint32_t size, std::uint32_t firstNonBlank, unsigned seed) {
    Image bytes = randomImage(size, seed);
    std::fill(bytes.begin(), bytes.begin() + firstNonBlank, 0xFF);
    if (bytes[firstNonBlank] == 0xFF) bytes[firstNonBlank] = 0x5A;
    return bytes;
}

Image wholeImage(const Part& p, unsigned seed) { return randomImage(p.size, seed); }

// 27C parts: checked writes with the insertion test on; no erase, no id in this test
// (the board tests do both).
const Module kUveprom{
    .name = "uveprom",
    .prepare =
        [](ModuleRig& rig) {
            rig.cb().checkwr = 1;
            rig.cb().testins = 1;
        },
    .image = [](const Part& p, unsigned seed) { return blankUpTo(p.size, p.size / 3 + 5, seed); },
    .changedAt = [](const Part& p) { return p.size - 7; },
    .changeMask = 0x10,
    .blankFailGivesAddress = true,
    .blankFailMessage = "1 Errors",
};

// Electrically erasable EPROMs: one erase attempt for a typical part.
const Module kEraseprom{
    .name = "eraseprom",
    .image = [](const Part& p, unsigned seed) { return blankUpTo(p.size, p.size / 2 + 3, seed); },
    .changedAt = [](const Part&) { return std::uint32_t(17); },
    .changeMask = 0x01,
    .blankFailGivesAddress = true,
    .blankFailMessage = "1 Errors",
    .erases = true,
    .checkErase = [](const RecordingProgress& p, const Part&) { EXPECT_EQ(eraseAttempts(p), 1u); },
    .readsId = true,
};

const Module kJedecflash{
    .name = "jedecflash",
    .image = wholeImage,
    .newChipBlank = true,
    .blankFailClosesWindow = true,
    .erases = true,
    .readsId = true,
};

// 12 V flash: pre-programmed, then about 1 s of erase pulses for a typical part;
// no byte over-erased, so all of them program again.
const Module kFlashvpp{
    .name = "flashvpp",
    .image = wholeImage,
    .newChipBlank = true,
    .blankFailClosesWindow = true,
    .erases = true,
    .checkErase =
        [](const RecordingProgress& p, const Part& part) {
            EXPECT_EQ(erasePassSteps(p, part.size), passesUpTo(kTypicalPasses)) << "a typical part: 1 s";
        },
    .rewritesAfterErase = true,
    .readsId = true,
};

// 8051s: the image past the part's own flash stays FF; the signature names Atmel.
const Module kMcuprog{
    .name = "mcuprog",
    .prepare =
        [](ModuleRig& rig) {
            ASSERT_EQ(rig.cb().wralg, 0);
            rig.cb().checkwr = 1;
        },
    .image =
        [](const Part& p, unsigned seed) {
            std::mt19937 rng(seed);
            Image bytes(p.size, 0xFF);
            for (std::uint32_t a = 0; a < p.flash; ++a) bytes[a] = std::uint8_t(rng());
            return bytes;
        },
    .changedAt = [](const Part& p) { return p.flash - 9; },
    .changeMask = 0x24,
    .newChipBlank = true,
    .blankFailGivesAddress = true,
    .blankFailClosesWindow = true,
    .erases = true,
    .idPrefix = "ID: 00FF1E",
};

// One part per row of each module's table. uveprom's 2732 row has its own
// test (it cannot be written there); the NMOS parts take the board-row models
// at their own voltages. Only the W27C512's identifier is confirmed (DA 08);
// the other eraseprom rows have vid=0 and Read ID leaves them alone (0).
// flashvpp's 512 KB row has no part.
const Part kParts[] = {
    {&kUveprom, "2716", 2048, "2716-25V"},
    {&kUveprom, "27C64", 8192},
    {&kUveprom, "27C128", 16384},
    {&kUveprom, "27C256", 32768},
    {&kUveprom, "27C512", 65536},
    {&kUveprom, "27C010", 131072},
    {&kUveprom, "27C020", 262144},
    {&kUveprom, "27C040", 524288},
    {&kUveprom, "27C080", 1048576},
    {&kUveprom, "2764", 8192, "2764-21V"},
    {&kUveprom, "27128", 16384, "27128-21V"},

    {&kEraseprom, "W27E257", 32768},
    {&kEraseprom, "W27C512", 65536, nullptr, 0x000800DA},
    {&kEraseprom, "W27C010", 131072},
    {&kEraseprom, "W27C020", 262144},
    {&kEraseprom, "W27E040", 524288},

    {&kJedecflash, "AT29C256", 32768, nullptr, 0x00DC001F},
    {&kJedecflash, "SST39SF512", 65536, nullptr, 0x00B400BF},
    {&kJedecflash, "AT49F010", 131072, nullptr, 0x0017001F},
    {&kJedecflash, "SST39SF020A", 262144, nullptr, 0x00B600BF},
    {&kJedecflash, "Am29F040B", 524288, nullptr, 0x00A40001},

    {&kFlashvpp, "28F256A", 32768, nullptr, 0x00B90089},
    {&kFlashvpp, "Am28F512", 65536, nullptr, 0x00250001},
    {&kFlashvpp, "28F010", 131072, nullptr, 0x00B40089},
    {&kFlashvpp, "Am28F020", 262144, nullptr, 0x002A0001},

    {&kMcuprog, "AT89C51", 4096, nullptr, 0, 4096},
    {&kMcuprog, "AT89C52", 8192, nullptr, 0, 8192},
    {&kMcuprog, "AT89C55", 32768, nullptr, 0, 20480},
    {&kMcuprog, "AT89C51RC", 32768, nullptr, 0, 32768},
};

void PrintTo(const Part& p, std::ostream* os) { *os << p.module->name << " " << p.part; }

class RoundTrip : public ::testing::TestWithParam<Part> {};

TEST_P(RoundTrip, WriteReadCompareBlankCheckEraseAndId) {
    const Part& p = GetParam();
    const Module& m = *p.module;
    ModuleRig rig(moduleSetup(m.name, p.part));
    ASSERT_TRUE(rig.started());
    ASSERT_TRUE(rig.selectChip(p.chipRow ? p.chipRow : p.part));
    ASSERT_EQ(rig.cb().size, p.size);
    if (m.prepare) {
        ASSERT_NO_FATAL_FAILURE(m.prepare(rig));
    }

    if (m.newChipBlank) {
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0) << "a new chip is blank";
    }
    const Image bytes = m.image(p, p.size);
    ASSERT_NO_FATAL_FAILURE(expectWriteReadCompare(rig, bytes));
    EXPECT_EQ(rig.image().markCount(), 0u);

    if (m.changedAt) {
        const std::uint32_t changed = m.changedAt(p);
        rig.image().setByte(changed, std::uint8_t(bytes[changed] ^ m.changeMask));
        ASSERT_EQ(rig.runDeviceCommand(QV_CMD_COMPARE), 0);
        EXPECT_EQ(rig.cb().value, 1u);
        EXPECT_EQ(rig.image().markCount(), 1u);
        EXPECT_TRUE(rig.image().marked(changed));
    }

    EXPECT_EQ(rig.run(QV_CMD_BLANK), QV_NOT_BLANK);
    if (m.blankFailGivesAddress) {
        const auto firstNonBlank = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0xFF; });
        EXPECT_EQ(rig.cb().adr, std::uint32_t(firstNonBlank - bytes.begin()));
    }
    if (m.blankFailClosesWindow) {
        EXPECT_FALSE(rig.progress().isOpen()) << "the failed blank check closes its window";
    }
    EXPECT_TRUE(boardAtRest(rig));

    if (m.erases) {
        ASSERT_TRUE(commandEnabled(rig.host(), QV_CMD_ERASE));
        rig.progress().clear();
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_ERASE), 0);
        if (m.checkErase) m.checkErase(rig.progress(), p);
        EXPECT_TRUE(boardAtRest(rig));
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);
        EXPECT_TRUE(boardAtRest(rig));
        if (m.rewritesAfterErase) {
            ASSERT_NO_FATAL_FAILURE(expectWriteReadCompare(rig, m.image(p, p.size + 1)));
        }
    } else {
        EXPECT_FALSE(commandEnabled(rig.host(), QV_CMD_ERASE));
    }

    std::vector<std::string> expected;
    if (m.blankFailMessage) expected.push_back(m.blankFailMessage);
    if (m.readsId) {
        EXPECT_EQ(rig.runDeviceCommand(QV_CMD_READ_ID), 0);
        EXPECT_EQ(rig.cb().value, p.id);
        expected.push_back(idMessage(p.id));
    }
    if (m.idPrefix) {
        rig.runDeviceCommand(QV_CMD_READ_ID);
        ASSERT_FALSE(rig.messages().empty());
        EXPECT_EQ(rig.messages().back().rfind(m.idPrefix, 0), 0u) << rig.messages().back();
    } else {
        EXPECT_EQ(rig.messages(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, RoundTrip, ::testing::ValuesIn(kParts), [](const auto& info) {
    return std::string(info.param.module->name) + "_p" + info.param.part;
});

} // namespace
} // namespace quorvel::testing
