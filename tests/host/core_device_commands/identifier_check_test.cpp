// The identifier check before Write, Erase and Lock, and how the host tells
// an empty socket, a wrong chip and a cancel, with the fixture module
// answering Read ID with a scripted identifier.
#include <gtest/gtest.h>

#include "host_bed.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

constexpr std::uint32_t kExpected = 0x00A40001;  // the row's id=
constexpr std::uint32_t kOther = 0x0013001F;     // another part's
constexpr std::uint32_t kEmptySocket = 0x00FF00FF;

const std::string kMismatchQuestion =
    "Wrong chip: the ID reads 0013001F, WITHID has 00A40001\r\nGo on anyway?";
const std::string kNoChip =
    "No chip answers in the socket: the ID reads 00FF00FF (the socket is empty, or it holds another part than WITHID)";

class IdentifierCheck : public ::testing::Test {
protected:
    void SetUp() override {
        for (const DeviceCommand& c : kDeviceCommands) bed.module->supported[c.code] = 1;
        bed.startHost(fixtureIni("[options]\nconformation=0\n"));
        bed.host->chips().parse("chip=WITHID\nsize=32K\nid=00A40001\nchip=NOID\nsize=32K\n");
    }
    // With a byte to program: the fixture's chip reads blank, so a Write
    // goes on after its read.
    void choose(const char* name) {
        bed.host->applyChip(*bed.host->findChip(name));
        bed.image.setByte(0, 0x00);
    }
    // Commands sent after load and the chip selections.
    std::vector<int> sentSince(std::size_t before) const {
        const std::vector<int> all = bed.module.commands();
        return std::vector<int>(all.begin() + long(before), all.end());
    }
    HostBed bed;
};

struct CheckCase {
    const char* name;
    const char* chip;
    int code;
    std::uint32_t found;  // what Read ID answers
    IdMismatch onMismatch;
    int answer;           // to the question, when one is asked
    int result;
    std::vector<std::string> messages;
    std::vector<int> sent;
};

const CheckCase kCases[] = {
    {"match", "WITHID", QV_CMD_ERASE, kExpected, IdMismatch::Ask, 0, 0, {}, {8, 7}},
    {"match write", "WITHID", QV_CMD_WRITE, kExpected, IdMismatch::Ask, 0, 0, {}, {8, 2, 5}},
    {"mismatch declined", "WITHID", QV_CMD_ERASE, kOther, IdMismatch::Ask, QV_IDNO, kCommandWrongChip,
     {kMismatchQuestion}, {8}},
    {"mismatch declined lock", "WITHID", QV_CMD_LOCK, kOther, IdMismatch::Ask, QV_IDNO, kCommandWrongChip,
     {kMismatchQuestion}, {8}},
    {"mismatch accepted", "WITHID", QV_CMD_WRITE, kOther, IdMismatch::Ask, QV_IDYES, 0, {kMismatchQuestion}, {8, 2, 5}},
    {"mismatch refused", "WITHID", QV_CMD_ERASE, kOther, IdMismatch::Refuse, 0, kCommandWrongChip, {}, {8}},
    {"mismatch ignored", "WITHID", QV_CMD_ERASE, kOther, IdMismatch::Ignore, 0, 0, {}, {7}},
    {"no id= row", "NOID", QV_CMD_ERASE, kOther, IdMismatch::Ask, 0, 0, {}, {7}},
    {"empty socket", "WITHID", QV_CMD_WRITE, kEmptySocket, IdMismatch::Ask, 0, QV_NOT_INSERTED, {kNoChip}, {8}},
    {"empty socket refused", "WITHID", QV_CMD_LOCK, kEmptySocket, IdMismatch::Refuse, 0, QV_NOT_INSERTED, {kNoChip},
     {8}},
    {"read never checks", "WITHID", QV_CMD_READ, kOther, IdMismatch::Ask, 0, 0, {}, {2}},
    {"blank check never checks", "WITHID", QV_CMD_BLANK, kOther, IdMismatch::Ask, 0, 0, {}, {4}},
};

TEST_F(IdentifierCheck, ReadsTheIdentifierFirstAndStopsOnAnotherChipUnlessTheUserGoesOn) {
    for (const CheckCase& c : kCases) {
        SCOPED_TRACE(c.name);
        choose(c.chip);
        bed.boxes.clear();
        bed.module->value[QV_CMD_READ_ID] = c.found;
        if (c.answer) bed.boxes.answer(c.answer);
        const std::size_t before = bed.module.commands().size();
        EXPECT_EQ(runDeviceCommand(*bed.host, c.code, bed.status, c.onMismatch), c.result);
        EXPECT_EQ(bed.messages(), c.messages);
        EXPECT_EQ(sentSince(before), c.sent);
        EXPECT_EQ(bed.status.texts.back(), "Ready");
    }
}

// A generic row takes the identifier of every maker row of its size; a code
// no row has goes on with a note naming it; a listed part of another size is
// another chip. A maker row keeps its own identifier only.
class GenericIdentifierCheck : public IdentifierCheck {
protected:
    void SetUp() override {
        for (const DeviceCommand& c : kDeviceCommands) bed.module->supported[c.code] = 1;
        bed.startHost(fixtureIni("[options]\nconformation=0\n"));
        bed.host->chips().parse("chip=ATMEL32\nmfr=Atmel\nsize=32K\nid=008C001E\n"
                                "chip=G32\nmfr=generic\nsize=32K\n"
                                "chip=ST32\nmfr=ST\nsize=32K\nid=008D0020\n"
                                "chip=ST64\nmfr=ST\nsize=64K\nid=003D0020\n"
                                "chip=G64NOVID\nmfr=Generic\nsize=64K\nvid=0\n");
    }
};

struct GenericCase {
    const char* name;
    const char* chip;
    std::uint32_t found;
    int answer;
    int result;
    std::vector<std::string> messages;
    std::vector<std::string> notes;
    std::vector<int> sent;
};

const std::string kOtherSize =
    "Wrong chip: the ID reads 003D0020, ST64's (64 KB), and G32 takes a 32 KB part\r\nGo on anyway?";

// A write that goes on reads the chip first (2) and tells what it already
// holds: the fixture's chip reads blank, the image has one byte to program.
const std::string kHolds32 = "the chip already holds 32,767 of 32,768 bytes";

const GenericCase kGenericCases[] = {
    {"ST part", "G32", 0x008D0020, 0, 0, {}, {kHolds32}, {8, 2, 5}},
    {"Atmel part", "G32", 0x008C001E, 0, 0, {}, {kHolds32}, {8, 2, 5}},
    {"unknown code", "G32", 0x00AB0042, 0, 0, {},
     {"the ID reads 00AB0042, a code no listed part has: going on as a G32 (32 KB)", kHolds32}, {8, 2, 5}},
    {"listed part of another size", "G32", 0x003D0020, QV_IDNO, kCommandWrongChip, {kOtherSize}, {}, {8}},
    {"listed part of another size, gone on", "G32", 0x003D0020, QV_IDYES, 0, {kOtherSize}, {kHolds32}, {8, 2, 5}},
    {"empty socket", "G32", 0x00FF00FF, 0, QV_NOT_INSERTED,
     {"No chip answers in the socket: the ID reads 00FF00FF (the socket is empty, or it holds another part than "
      "G32)"},
     {}, {8}},
    {"maker row keeps its exact check", "ST32", 0x008C001E, QV_IDNO, kCommandWrongChip,
     {"Wrong chip: the ID reads 008C001E, ST32 has 008D0020\r\nGo on anyway?"}, {}, {8}},
    {"no Vid, no check", "G64NOVID", 0x00AB0042, 0, 0, {}, {"the chip already holds 65,535 of 65,536 bytes"}, {2, 5}},
};

TEST_F(GenericIdentifierCheck, TakesEveryListedPartOfItsSizeAndTellsAnUnknownCode) {
    for (const GenericCase& c : kGenericCases) {
        SCOPED_TRACE(c.name);
        choose(c.chip);
        bed.boxes.clear();
        bed.status.notes.clear();
        bed.module->value[QV_CMD_READ_ID] = c.found;
        if (c.answer) bed.boxes.answer(c.answer);
        const std::size_t before = bed.module.commands().size();
        EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status), c.result);
        EXPECT_EQ(bed.messages(), c.messages);
        EXPECT_EQ(bed.status.notes, c.notes);
        EXPECT_EQ(sentSince(before), c.sent);
    }
}

TEST_F(GenericIdentifierCheck, RefusedMismatchNamesThePartAndTheSizeTheRowTakes) {
    choose("G32");
    bed.module->value[QV_CMD_READ_ID] = 0x003D0020;
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status, IdMismatch::Refuse), kCommandWrongChip);
    EXPECT_EQ(wrongChipText(0x003D0020, *bed.host->currentChip(), bed.host->chips()),
              "Wrong chip: the ID reads 003D0020, ST64's (64 KB), and G32 takes a 32 KB part");
}

TEST_F(IdentifierCheck, AModuleWithoutReadIdWritesWithoutTheCheck) {
    bed.module->supported[QV_CMD_READ_ID] = 0;
    bed.startHost(fixtureIni("[options]\nconformation=0\n"));
    bed.host->chips().parse("chip=WITHID\nsize=32K\nid=00A40001\n");
    choose("WITHID");
    const std::size_t before = bed.module.commands().size();
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status), 0);
    EXPECT_EQ(sentSince(before), (std::vector<int>{2, 5}));
}

TEST_F(IdentifierCheck, ANewModuleForgetsTheChipAndItsIdentifier) {
    choose("WITHID");
    ASSERT_NE(bed.host->currentChip(), nullptr);
    ASSERT_TRUE(bed.host->bindModule("FIXTURE_MODULE"));
    EXPECT_EQ(bed.host->currentChip(), nullptr);
}

TEST(EmptySocketIdentifier, OnlyPulledUpBytesAreAnEmptySocket) {
    for (std::uint32_t id : {0x00FF00FFu, 0x00FFFFFFu, 0xFFFFFFFFu, 0x000000FFu})
        EXPECT_TRUE(identifierOfEmptySocket(id)) << std::hex << id;
    for (std::uint32_t id : {0x00000000u, 0x00A40001u, 0x00FF1E51u, 0x00FF00FEu, 0x7F0000FFu})
        EXPECT_FALSE(identifierOfEmptySocket(id)) << std::hex << id;
}

// A module that has told the user of the empty socket gets no second text;
// a command that a step cancelled is not told as done.
TEST_F(IdentifierCheck, NoSecondTextAfterTheModulesOwnAndACancelIsToldApart) {
    choose("NOID");
    for (int code : {QV_CMD_READ, QV_CMD_WRITE, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_ERASE, QV_CMD_LOCK}) {
        bed.boxes.clear();
        bed.module->results[code] = QV_NOT_INSERTED;
        EXPECT_EQ(runDeviceCommand(*bed.host, code, bed.status), QV_NOT_INSERTED) << code;
        EXPECT_EQ(bed.messages(), std::vector<std::string>{}) << code;
        bed.module->results[code] = 0;
    }

    bed.module->scriptCommand = QV_CMD_READ;
    bed.module->script[0] = {kCallProgress, 100, QV_PROGRESS_STEP, nullptr, -1, nullptr};
    bed.module->scriptLength = 1;
    bed.progress.cancelAtStep(1);
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_READ, bed.status), kCommandCancelled);
    bed.progress.cancelAtStep(0);
    EXPECT_EQ(runDeviceCommand(*bed.host, QV_CMD_READ, bed.status), 0) << "the next run is not cancelled";
}

// How a stopped command ends in the status: never as "done", and never with
// the cancel of the command before it.
TEST_F(IdentifierCheck, AStoppedCommandIsToldAsStoppedAfterACancelledOne) {
    choose("WITHID");
    bed.module->scriptCommand = QV_CMD_READ;
    bed.module->script[0] = {kCallProgress, 100, QV_PROGRESS_STEP, nullptr, -1, nullptr};
    bed.module->scriptLength = 1;
    bed.progress.cancelAtStep(1);
    ASSERT_EQ(runDeviceCommand(*bed.host, QV_CMD_READ, bed.status), kCommandCancelled);
    bed.progress.cancelAtStep(0);

    bed.module->value[QV_CMD_READ_ID] = kOther;
    bed.boxes.answer(QV_IDNO);
    ASSERT_EQ(runDeviceCommand(*bed.host, QV_CMD_ERASE, bed.status), kCommandWrongChip);
    EXPECT_EQ(bed.status.outcomes.back(), "Erase not done: the socket holds another chip");

    bed.module->value[QV_CMD_READ_ID] = kEmptySocket;
    ASSERT_EQ(runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status), QV_NOT_INSERTED);
    EXPECT_EQ(bed.status.outcomes.back(), "Write failed: no chip in the socket");
}

} // namespace
