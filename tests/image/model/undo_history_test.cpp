// Undo and Redo over the image model: every kind of change the model tells,
// steps that group changes, the redo list a new change drops, and the bound.
#include "quorvel/image/undo_history.h"

#include <gtest/gtest.h>

#include <vector>

using quorvel::image::ImageModel;
using quorvel::image::UndoHistory;

namespace {

struct Snapshot {
    std::vector<std::uint8_t> bytes, marks;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snap(const ImageModel& m) { return {m.bytes(), m.markBitmap()}; }

ImageModel image(std::uint32_t size)
{
    ImageModel m;
    m.reset(size, 0xFF);
    return m;
}

TEST(UndoHistory, EachKindOfChangeGoesBackAndForth)
{
    const std::uint8_t aa[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    struct Case {
        const char* what;
        void (*change)(ImageModel&);
    } const cases[] = {
        {"one byte", [](ImageModel& m) { m.setByte(5, 0x12); }},
        {"one mark", [](ImageModel& m) { m.setMark(9, true); }},
        {"a range written", [](ImageModel& m) {
             const std::uint8_t v[3] = {1, 2, 3};
             m.write(30, v, 3);
         }},
        {"through the pointer", [](ImageModel& m) {
             m.pointer(0, 64)[63] = 0;
             m.written(0, 64);
         }},
        {"every mark", [](ImageModel& m) { m.changeAllMarks(ImageModel::MarkChange::Invert); }},
        {"the same length replaced", [](ImageModel& m) {
             std::vector<std::uint8_t> read(64, 0x3C);
             m.replace(read.data(), 64);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageModel m = image(64);
        m.write(0, aa, 4);
        m.setMark(2, true);
        UndoHistory history(m);
        const Snapshot before = snap(m);
        c.change(m);
        const Snapshot after = snap(m);
        ASSERT_NE(before, after);
        ASSERT_TRUE(history.canUndo());
        EXPECT_FALSE(history.canRedo());
        EXPECT_TRUE(history.undo());
        EXPECT_EQ(snap(m), before);
        EXPECT_FALSE(history.canUndo());
        EXPECT_TRUE(history.redo());
        EXPECT_EQ(snap(m), after);
        EXPECT_TRUE(history.undo());
        EXPECT_EQ(snap(m), before);
    }
}

TEST(UndoHistory, AStepGroupsItsChangesAndANewChangeDropsTheRedoList)
{
    ImageModel m = image(32);
    UndoHistory history(m);
    const Snapshot blank = snap(m);
    history.beginStep(); // a command: a fill, then marks
    for (std::uint32_t i = 0; i < 32; ++i) m.setByte(i, 0x55);
    history.beginStep();
    m.setMark(3, true);
    history.endStep();
    history.endStep();
    const Snapshot filled = snap(m);
    m.setByte(0, 0x01);
    m.setByte(1, 0x02);
    EXPECT_EQ(history.steps(), 3u);

    history.undo();
    history.undo();
    EXPECT_EQ(snap(m), filled);
    EXPECT_TRUE(history.canRedo());
    m.setByte(7, 0x77); // a new change: what was undone cannot come back
    EXPECT_FALSE(history.canRedo());
    history.undo();
    EXPECT_EQ(snap(m), filled);
    history.undo();
    EXPECT_EQ(snap(m), blank) << "the step undid the fill and the mark at once";
    EXPECT_FALSE(history.undo());
}

TEST(UndoHistory, TheTwoDigitsOfATypedByteAreOneStep)
{
    ImageModel m = image(16);
    UndoHistory history(m);
    m.setByte(3, 0xAF); // "A"
    m.setByte(3, 0xA5); // "5"
    m.setByte(4, 0x1F); // the next byte: a step of its own
    EXPECT_EQ(history.steps(), 2u);
    history.undo();
    EXPECT_EQ(m.byte(4), 0xFF);
    EXPECT_EQ(m.byte(3), 0xA5);
    history.undo();
    EXPECT_EQ(m.byte(3), 0xFF);
    history.redo();
    EXPECT_EQ(m.byte(3), 0xA5);
    m.setByte(3, 0x00); // after a redo: no merging into the redone step
    history.undo();
    EXPECT_EQ(m.byte(3), 0xA5);
}

TEST(UndoHistory, AChangeThatChangesNothingIsNoStep)
{
    ImageModel m = image(16);
    UndoHistory history(m);
    m.setByte(3, 0xFF);
    m.setMark(3, false);
    const std::uint8_t same[2] = {0xFF, 0xFF};
    m.write(4, same, 2);
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoHistory, ANewLengthOrClearEndsTheHistory)
{
    ImageModel m = image(16);
    UndoHistory history(m);
    m.setByte(1, 1);
    m.reset(32, 0xFF); // another chip
    EXPECT_FALSE(history.canUndo());
    m.setByte(20, 2);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(m.byte(20), 0xFF);
    m.setByte(2, 3);
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST(UndoHistory, TheOldestStepsGoBeyondTheBudgetOrTheCount)
{
    {
        ImageModel m = image(1024);
        UndoHistory history(m, 1 << 20, 5);
        for (int i = 0; i < 8; ++i) m.setByte(std::uint32_t(i), std::uint8_t(i));
        EXPECT_EQ(history.steps(), 5u);
        while (history.undo()) {
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.byte(std::uint32_t(i)), std::uint8_t(i)) << "the three oldest stay done";
        for (int i = 3; i < 8; ++i) EXPECT_EQ(m.byte(std::uint32_t(i)), 0xFF);
    }
    {
        // Whole-image fills of 1 KB keep about 2 KB each: a 5 KB budget holds two.
        ImageModel m = image(1024);
        UndoHistory history(m, 5 * 1024, 100);
        std::vector<std::uint8_t> fill(1024);
        for (int i = 0; i < 6; ++i) {
            std::fill(fill.begin(), fill.end(), std::uint8_t(i));
            m.write(0, fill.data(), 1024);
        }
        EXPECT_EQ(history.steps(), 2u);
        EXPECT_LE(history.memoryUsed(), 5u * 1024 + 2048);
        // One step over the whole budget stays: the last action can be undone.
        UndoHistory tight(m, 100, 100);
        m.write(0, std::vector<std::uint8_t>(1024, 0x42).data(), 1024);
        EXPECT_EQ(tight.steps(), 1u);
        EXPECT_TRUE(tight.undo());
        EXPECT_EQ(m.byte(1000), 5);
    }
}

TEST(UndoHistory, OnlyWhatChangedInARangeIsKept)
{
    ImageModel m = image(1 << 20);
    UndoHistory history(m);
    const std::size_t idle = history.memoryUsed();
    m.pointer(0, 1 << 20)[4096] = 0; // a device Read that changed one byte of 1 MB
    m.written(0, 1 << 20);
    EXPECT_LT(history.memoryUsed() - idle, 1024u);
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(m.byte(4096), 0xFF);
}

} // namespace
