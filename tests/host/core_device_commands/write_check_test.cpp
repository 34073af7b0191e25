// Write's check before its first pulse, with the fixture module: its Read
// puts the scripted chip bytes (the rest of the chip reads blank, FF).
#include <gtest/gtest.h>

#include "host_bed.h"
#include "quorvel/host/result_meanings.h"
#include "quorvel/host/write_check.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

TEST(CompareForWrite, CountsHeldBytesAndTheFirstThatCannotBeProgrammed) {
    struct Case {
        std::vector<std::uint8_t> chip, image;
        std::uint8_t erased;
        std::uint32_t held, conflicts, first;
        std::uint8_t chipByte, imageByte;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF}, {0x12, 0xFF, 0x00}, 0xFF, 1, 0, 0, 0, 0},     // blank takes anything
        {{0x41, 0x41, 0x41}, {0x41, 0x40, 0x01}, 0xFF, 1, 0, 0, 0, 0},     // only 1 -> 0
        {{0x41, 0x00, 0x41}, {0x41, 0x10, 0x0F}, 0xFF, 1, 2, 1, 0x00, 0x10}, // 0 -> 1 twice, first at 1
        {{0x00, 0x00}, {0x00, 0x00}, 0xFF, 2, 0, 0, 0, 0},                 // all held
        {{0x00, 0x0F}, {0x01, 0x0E}, 0x00, 0, 1, 1, 0x0F, 0x0E},           // a part that erases to 00
    };
    for (const Case& c : cases) {
        const ImageFit fit = compareForWrite(c.chip.data(), c.image.data(), std::uint32_t(c.chip.size()), c.erased);
        EXPECT_EQ(fit.size, c.chip.size());
        EXPECT_EQ(fit.held, c.held);
        EXPECT_EQ(fit.conflicts, c.conflicts);
        if (c.conflicts) {
            EXPECT_EQ(fit.firstConflict, c.first);
            EXPECT_EQ(fit.chipByte, c.chipByte);
            EXPECT_EQ(fit.imageByte, c.imageByte);
        }
    }
}

TEST(CompareForWrite, TextsWithGroupedNumbers) {
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(31200), "31,200");
    EXPECT_EQ(groupedNumber(1048576), "1,048,576");
    ImageFit fit;
    fit.size = 32768;
    fit.held = 31200;
    fit.conflicts = 1568;
    fit.firstConflict = 0x100;
    fit.chipByte = 0x41;
    fit.imageByte = 0x0F;
    EXPECT_EQ(cannotTakeText(fit), "the chip cannot take the image: 1,568 bytes need a bit turned from 0 to 1, the "
                                   "first at 00000100 (the chip holds 41, the image 0F)");
    fit.conflicts = 1;
    EXPECT_EQ(cannotTakeText(fit, "a.bin"), "the chip cannot take a.bin: 1 byte needs a bit turned from 0 to 1, the "
                                            "first at 00000100 (the chip holds 41, the image 0F)");
    EXPECT_EQ(heldText(fit), "the chip already holds 31,200 of 32,768 bytes");
}

TEST(ResultMeanings, EveryDmainFailureHasOneRow) {
    for (int code : {QV_NOT_BLANK, QV_NO_CHIP, QV_NOT_IMPLEMENTED, QV_NOT_INSERTED, QV_PROGRAM_FAILED, QV_ERASE_FAILED}) {
        const ResultMeaning* row = resultMeaning(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_NE(std::string(row->meaning), "");
        int rows = 0;
        for (const ResultMeaning& r : kResultMeanings) rows += r.code == code;
        EXPECT_EQ(rows, 1) << code;
    }
    EXPECT_EQ(resultMeaning(0), nullptr);
    EXPECT_EQ(resultMeaningLine(0x77), "");
    EXPECT_EQ(resultMeaningLine(QV_ERASE_FAILED),
              "error 10D: the chip did not come out blank; it may be worn or protected; try another chip");
}

class WriteCheck : public ::testing::Test {
protected:
    void SetUp() override {
        for (const DeviceCommand& c : kDeviceCommands) bed.module->supported[c.code] = 1;
        bed.startHost(fixtureIni("[options]\nconformation=0\n"));
        bed.host->applyChip(*bed.host->chips().chipAt(1));  // FIX256, 32768 bytes
    }
    // The chip as the fixture's Read gives it: these bytes, the rest FF.
    void chipHolds(std::initializer_list<std::pair<std::uint32_t, int>> bytes) {
        bed.module->scriptCommand = QV_CMD_READ;
        int n = 0;
        for (const auto& [address, value] : bytes)
            bed.module->script[n++] = {kCallPutByte, address, value, nullptr, 0, nullptr};
        bed.module->scriptLength = n;
    }
    std::vector<int> sentSince(std::size_t before) const {
        const std::vector<int> all = bed.module.commands();
        return std::vector<int>(all.begin() + long(before), all.end());
    }
    // answer: to the question, when one is asked.
    int write(EraseFirst eraseFirst, int answer = 0) {
        change = ChangeRequest{};
        change.eraseFirst = eraseFirst;
        bed.boxes.clear();
        if (answer) bed.boxes.answer(answer);
        bed.status.texts.clear();
        before = bed.module.commands().size();
        return runDeviceCommand(*bed.host, QV_CMD_WRITE, bed.status, IdMismatch::Ask, &change);
    }
    HostBed bed;
    ChangeRequest change;
    std::size_t before = 0;
};

const std::string kCannotTake = "The chip cannot take the image: 1 byte needs a bit turned from 0 to 1, the first at "
                                "00000010 (the chip holds 41, the image 0F).";

TEST_F(WriteCheck, AChipThatCannotTakeTheImageGetsNoWrite) {
    chipHolds({{0x10, 0x41}});
    bed.image.setByte(0x10, 0x0F);
    // The caller tells: nothing shown, nothing written.
    EXPECT_EQ(write(EraseFirst::No), kCommandImageDoesNotFit);
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
    EXPECT_TRUE(bed.messages().empty());
    ASSERT_TRUE(change.fit);
    EXPECT_EQ(change.fit->conflicts, 1u);
    EXPECT_EQ(change.fit->firstConflict, 0x10u);
    EXPECT_EQ(bed.status.outcomes.back(), "Write not done: the chip cannot take the image");
    // The user's image is untouched by the read.
    EXPECT_EQ(bed.image.bytes()[0x10], 0x0F);
    EXPECT_EQ(bed.image.bytes()[0x11], 0xFF);

    // The program asks whether to erase first; No leaves the chip alone.
    EXPECT_EQ(write(EraseFirst::Ask, QV_IDNO), kCommandImageDoesNotFit);
    EXPECT_EQ(bed.messages(), std::vector<std::string>{kCannotTake + "\r\nErase the FIX256 first, then write?"});
    EXPECT_EQ(bed.boxes.shown()[0].flags & 0x0F, unsigned(QV_MB_YESNO));
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
}

TEST_F(WriteCheck, APartWithoutEraseIsToldWhatToDo) {
    bed.module->supported[QV_CMD_ERASE] = 0;
    bed.startHost(fixtureIni("[options]\nconformation=0\n"));
    bed.host->applyChip(*bed.host->chips().chipAt(1));
    chipHolds({{0x10, 0x41}});
    bed.image.setByte(0x10, 0x0F);
    EXPECT_EQ(write(EraseFirst::Ask), kCommandImageDoesNotFit);
    EXPECT_EQ(bed.messages(), std::vector<std::string>{kCannotTake + "\r\nNothing was written: erase it under a UV "
                                                                     "lamp, or use a blank chip."});
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
    // --erase cannot help a part without Erase.
    EXPECT_EQ(write(EraseFirst::Yes), kCommandImageDoesNotFit);
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
}

TEST_F(WriteCheck, EraseFirstThenTheCheckAgain) {
    // The fixture's chip does not come out blank: the second check refuses.
    chipHolds({{0x10, 0x41}});
    bed.image.setByte(0x10, 0x0F);
    EXPECT_EQ(write(EraseFirst::Yes), kCommandImageDoesNotFit);
    EXPECT_EQ(sentSince(before), (std::vector<int>{QV_CMD_READ, QV_CMD_ERASE, QV_CMD_READ}));
    EXPECT_TRUE(change.erased);
    EXPECT_EQ(bed.status.texts,
              (std::vector<std::string>{"Checking the chip ...", "Erasing ...", "Checking the chip ...", "Ready"}));

    EXPECT_EQ(write(EraseFirst::Ask, QV_IDYES), kCommandImageDoesNotFit);
    EXPECT_EQ(sentSince(before), (std::vector<int>{QV_CMD_READ, QV_CMD_ERASE, QV_CMD_READ}));
    EXPECT_EQ(bed.messages(), (std::vector<std::string>{kCannotTake + "\r\nErase the FIX256 first, then write?",
                                                        kCannotTake + "\r\nNothing was written: erase it first, or use "
                                                                      "a blank chip."}));

    // An erase that fails is told as itself, and nothing is written.
    bed.module->results[QV_CMD_ERASE] = QV_ERASE_FAILED;
    EXPECT_EQ(write(EraseFirst::Yes), QV_ERASE_FAILED);
    EXPECT_EQ(sentSince(before), (std::vector<int>{QV_CMD_READ, QV_CMD_ERASE}));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Erase error: 10D\r\nNot erased at 000000\r\n" +
                                                        resultMeaningLine(QV_ERASE_FAILED)});
}

TEST_F(WriteCheck, HeldBytesAreToldAndAnImageTheChipHoldsIsNotWrittenAgain) {
    chipHolds({{0x10, 0x41}, {0x11, 0x00}});
    bed.image.setByte(0x10, 0x41);
    bed.image.setByte(0x11, 0x00);
    EXPECT_EQ(write(EraseFirst::No), kCommandAlreadyHeld);
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
    EXPECT_EQ(bed.status.outcomes.back(), "Write not needed: the chip already holds the image");
    EXPECT_TRUE(bed.messages().empty());

    // One byte to program: the write goes on, and says how many were held.
    bed.image.setByte(0x12, 0x55);
    EXPECT_EQ(write(EraseFirst::No), 0);
    EXPECT_EQ(sentSince(before), (std::vector<int>{QV_CMD_READ, QV_CMD_WRITE}));
    ASSERT_TRUE(change.fit);
    EXPECT_EQ(change.fit->held, 32767u);
    EXPECT_EQ(bed.status.outcomes.back(), "Write done: 32768 bytes in 0.0 s, 32,767 of them held already");
    EXPECT_EQ(bed.status.texts, (std::vector<std::string>{"Checking the chip ...", "Writing ...", "Ready"}));
}

TEST_F(WriteCheck, ACancelDuringTheCheckWritesNothing) {
    bed.module->scriptCommand = QV_CMD_READ;
    bed.module->script[0] = {kCallProgress, 100, QV_PROGRESS_STEP, nullptr, -1, nullptr};
    bed.module->scriptLength = 1;
    bed.progress.cancelAtStep(1);
    bed.image.setByte(0, 0x00);
    EXPECT_EQ(write(EraseFirst::No), kCommandCancelled);
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
    EXPECT_EQ(bed.status.outcomes.back().rfind("Write cancelled at ", 0), 0u) << bed.status.outcomes.back();
}

TEST_F(WriteCheck, AFailedReadStopsTheWrite) {
    bed.module->results[QV_CMD_READ] = QV_NO_CHIP;
    bed.image.setByte(0, 0x00);
    EXPECT_EQ(write(EraseFirst::No), QV_NO_CHIP);
    EXPECT_EQ(sentSince(before), std::vector<int>{QV_CMD_READ});
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Read error: 102\r\n" + resultMeaningLine(QV_NO_CHIP)});
}

} // namespace
