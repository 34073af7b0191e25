// Mouse input on a shown editor: hit testing, press, drag with its
// threshold, autoscroll on a hand-ticked timer, double click, wheel and the
// two scroll bars.
#include "input_fixture.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "case_name.h"

using namespace quorvel::hexedit;
using quorvel::hexedit::test::InputBed;

namespace {

struct HitCase {
    const char* what;
    int dx, dy;  // from the row's first digit, in characters and rows (quarter characters in dxq)
    int dxq;
    std::uint32_t length;
    std::uint32_t offset;
    bool high;
};

class HitTestCases : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestCases, NearestCharacterBoundary)
{
    const HitCase& c = GetParam();
    InputBed bed(c.length);
    const HexLayout& l = bed.layout();
    const QPoint p(hexColumnX(l, 0) + c.dx * bed.cw + c.dxq * bed.cw / 4,
                   l.dataRect.top + c.dy * l.lineHeight + l.lineHeight / 2);
    const CHexEditBase::Hit hit = bed.editor->HitTest(p);
    EXPECT_EQ(hit.offset, c.offset);
    EXPECT_EQ(hit.high, c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Points, HitTestCases,
    ::testing::Values(HitCase{"first digit of byte 0", 0, 0, 1, 1000, 0, true},
                      HitCase{"second digit of byte 0", 1, 0, 1, 1000, 0, false},
                      HitCase{"space after byte 0 is its low digit", 2, 0, 1, 1000, 0, false},
                      HitCase{"right half of the space means byte 1 high", 2, 0, 3, 1000, 1, true},
                      HitCase{"byte 5 of row 2 low", 16, 2, 1, 1000, 37, false},
                      HitCase{"left of the hex text", -3, 1, 0, 1000, 16, true},
                      HitCase{"right of the hex text", 50, 1, 0, 1000, 31, false},
                      HitCase{"past the end of a short last row", 30, 1, 0, 20, 19, false},
                      HitCase{"below a short image", 3, 8, 0, 20, 19, false},
                      HitCase{"above the data area", 3, -2, 1, 1000, 1, true}),
    quorvel::test::CaseName{});

TEST(EditorMouse, PressPlacesTheCaretAndShiftClickDoesNotSelect)
{
    InputBed bed;
    bed.editor->SetSelection(3, 9, false, false);
    QSignalSpy address(bed.editor, &CHexEditBase::addressMessage);
    bed.press(bed.digitPoint(21, false));
    bed.release(bed.digitPoint(21, false));
    EXPECT_EQ(bed.editor->caret(), 21u);
    EXPECT_FALSE(bed.editor->caretHigh());
    EXPECT_FALSE(bed.editor->HasSelection());
    EXPECT_EQ(bed.editor->anchor(), 21u);
    ASSERT_EQ(address.count(), 1);
    EXPECT_EQ(address.at(0).at(0).value<std::uint32_t>(), 21u);

    bed.press(bed.digitPoint(60, true), Qt::ShiftModifier);
    bed.release(bed.digitPoint(60, true));
    EXPECT_EQ(bed.editor->caret(), 60u);
    EXPECT_FALSE(bed.editor->HasSelection());
    EXPECT_EQ(bed.editor->anchor(), 60u);

    // The anchor of the press stays for a later Shift+arrow.
    bed.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(bed.editor->selectionStart(), 60u);
    EXPECT_EQ(bed.editor->selectionEnd(), 76u);
}

TEST(EditorMouse, PressTakesTheFocus)
{
    InputBed bed;
    QWidget other(bed.window.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    InputBed::settle();
    ASSERT_FALSE(bed.editor->hasFocus());
    bed.press(bed.digitPoint(2, true));
    EXPECT_TRUE(bed.editor->hasFocus());
}

TEST(EditorMouse, DragSelectsOncePastTheThreshold)
{
    InputBed bed;
    const QPoint start = bed.digitPoint(2, true);
    bed.press(start);
    QSignalSpy address(bed.editor, &CHexEditBase::addressMessage);
    const int half = QGuiApplication::styleHints()->startDragDistance() / 2;
    if (half > 0) {
        bed.dragTo(start + QPoint(half - 1, 0));
        EXPECT_FALSE(bed.editor->HasSelection()) << "inside the drag threshold";
        EXPECT_EQ(bed.editor->caret(), 2u);
    }
    bed.dragTo(bed.digitPoint(40, false));
    EXPECT_EQ(bed.editor->selectionStart(), 2u);
    EXPECT_EQ(bed.editor->selectionEnd(), 40u);
    EXPECT_EQ(bed.editor->caret(), 40u);
    // Once passed, the threshold no longer applies: back near the start selects again.
    bed.dragTo(start + QPoint(0, 0));
    EXPECT_EQ(bed.editor->selectionStart(), 2u);
    EXPECT_EQ(bed.editor->selectionEnd(), 2u);
    bed.dragTo(bed.digitPoint(0, true));
    EXPECT_EQ(bed.editor->selectionStart(), 0u);
    EXPECT_EQ(bed.editor->selectionEnd(), 2u);
    bed.release(bed.digitPoint(0, true));
    EXPECT_EQ(address.count(), 0) << "no address notification while dragging";
    EXPECT_FALSE(bed.editor->autoScrollOn());
}

TEST(EditorMouse, DoubleClickSelectsTheByteUnderThePointer)
{
    InputBed bed;
    QTest::mouseDClick(bed.view(), Qt::LeftButton, {}, bed.digitPoint(33, false));
    EXPECT_EQ(bed.editor->selectionStart(), 33u);
    EXPECT_EQ(bed.editor->selectionEnd(), 33u);
    EXPECT_EQ(bed.editor->caret(), 33u);
}

struct AutoScrollCase {
    const char* what;
    bool below;
    int d; // distance measure: bottom edge + d - 1, or top edge - d + 1
    int delay;
};

class AutoScroll : public ::testing::TestWithParam<AutoScrollCase> {};

TEST_P(AutoScroll, OneRowEveryDelayPlusOneTicks)
{
    const AutoScrollCase& c = GetParam();
    InputBed bed(4000);
    bed.editor->SetTopRow(100, true);
    const std::uint32_t top = bed.layout().topRow;
    const std::uint32_t pressed = (top + 4) * 16 + 3;
    bed.press(bed.digitPoint(pressed, true));
    const PixelRect& d = bed.layout().dataRect;
    const QPoint outside(bed.digitPoint(pressed, true).x(), c.below ? d.bottom + c.d - 1 : d.top - c.d + 1);
    bed.dragTo(outside);
    ASSERT_TRUE(bed.editor->autoScrollOn());
    ASSERT_EQ(bed.timers.running.count(CHexEditBase::kAutoScrollTimer), 1u);
    EXPECT_EQ(bed.timers.running[CHexEditBase::kAutoScrollTimer], 5);
    EXPECT_EQ(bed.editor->autoScrollDelay(), c.delay);
    EXPECT_EQ(bed.editor->autoScrollStep(), c.below ? 1 : -1);
    EXPECT_EQ(bed.layout().topRow, top) << "the move itself does not scroll";

    const int step = c.below ? 1 : -1;
    for (int round = 1; round <= 3; ++round) {
        bed.tick(c.delay);
        EXPECT_EQ(bed.layout().topRow, top + std::uint32_t(step * (round - 1))) << "round " << round;
        bed.tick();
        EXPECT_EQ(bed.layout().topRow, top + std::uint32_t(step * round)) << "round " << round;
        // The selection follows to the byte under the pointer after each step.
        const std::uint32_t caret = bed.editor->caret();
        EXPECT_EQ(bed.editor->selectionStart(), std::min(caret, pressed));
        EXPECT_EQ(bed.editor->selectionEnd(), std::max(caret, pressed));
        if (c.below)
            EXPECT_GT(caret, (top + std::uint32_t(round) + 9) * 16 - 1);
        else
            EXPECT_LT(caret, (top - std::uint32_t(round) + 1) * 16);
    }

    // Back inside stops it; so does the release.
    bed.dragTo(bed.digitPoint(pressed, true));
    EXPECT_FALSE(bed.editor->autoScrollOn());
    EXPECT_EQ(bed.timers.running.count(CHexEditBase::kAutoScrollTimer), 0u);
    bed.dragTo(outside);
    EXPECT_TRUE(bed.editor->autoScrollOn());
    bed.release(outside);
    EXPECT_FALSE(bed.editor->autoScrollOn());
    EXPECT_EQ(bed.timers.running.count(CHexEditBase::kAutoScrollTimer), 0u);
    const std::uint32_t afterRelease = bed.layout().topRow;
    bed.tick(20);
    EXPECT_EQ(bed.layout().topRow, afterRelease) << "ticks after the release do nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Distances, AutoScroll,
    ::testing::Values(AutoScrollCase{"just below", true, 1, 7}, AutoScrollCase{"below by 4", true, 4, 7},
                      AutoScrollCase{"below by 5", true, 5, 6}, AutoScrollCase{"below by 29", true, 29, 2},
                      AutoScrollCase{"below by 30", true, 30, 1}, AutoScrollCase{"far below", true, 300, 1},
                      AutoScrollCase{"just above", false, 2, 7}, AutoScrollCase{"above by 12", false, 12, 5},
                      AutoScrollCase{"far above", false, 90, 1}),
    quorvel::test::CaseName{});

TEST(EditorMouse, AutoScrollFollowsThePointersDistance)
{
    InputBed bed(4000);
    bed.press(bed.digitPoint(40, true));
    const PixelRect& d = bed.layout().dataRect;
    bed.dragTo(QPoint(20, d.bottom));
    EXPECT_EQ(bed.editor->autoScrollDelay(), 7);
    bed.dragTo(QPoint(20, d.bottom + 40)); // farther: quicker, the timer keeps running
    EXPECT_EQ(bed.editor->autoScrollDelay(), 1);
    EXPECT_EQ(bed.timers.running.count(CHexEditBase::kAutoScrollTimer), 1u);
    bed.tick(8); // the count loaded at the start (7) runs out first
    EXPECT_EQ(bed.layout().topRow, 1u);
    bed.tick(2);
    EXPECT_EQ(bed.layout().topRow, 2u);
    // Beside the data area, neither above nor below: no change of speed.
    bed.dragTo(QPoint(d.right + 10, d.top + 20));
    EXPECT_TRUE(bed.editor->autoScrollOn());
    bed.release(QPoint(d.right + 10, d.top + 20));
}

TEST(EditorMouse, WheelScrollsWholeNotchesAndLeavesTheCaret)
{
    InputBed bed(4000);
    bed.editor->SetTopRow(50, true);
    bed.editor->SetCaret(900, true);
    const struct {
        int delta;
        std::uint32_t top;
    } steps[] = {{120, 49}, {-360, 52}, {60, 52}, {-119, 52}, {250, 50}};
    for (const auto& s : steps) {
        QWheelEvent wheel(QPointF(10, 10), bed.view()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, s.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bed.view(), &wheel);
        EXPECT_EQ(bed.layout().topRow, s.top) << s.delta;
    }
    EXPECT_EQ(bed.editor->caret(), 900u);
}

// A real click on one part of a scroll bar.
void clickBar(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    ASSERT_FALSE(r.isEmpty()) << part;
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

TEST(EditorScrollBars, LinesAndPagesOfBothBars)
{
    InputBed bed(4000);
    // Narrow: the 16-byte rows need the horizontal bar.
    bed.editor->setGeometry(0, 0, 30 * bed.cw, 10 * bed.lh + 10);
    InputBed::settle();
    QScrollBar* v = bed.editor->verticalScrollBar();
    QScrollBar* h = bed.editor->horizontalScrollBar();
    ASSERT_TRUE(v->isVisible());
    ASSERT_TRUE(h->isVisible());
    const HexLayout& l = bed.layout();
    const std::uint32_t full = std::uint32_t(l.fullRows);

    clickBar(v, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(l.topRow, 1u);
    clickBar(v, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(l.topRow, 1u + full);
    clickBar(v, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(l.topRow, full);
    clickBar(v, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(l.topRow, 0u);

    clickBar(h, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(l.scrollX, std::uint32_t(bed.cw));
    clickBar(h, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(l.scrollX, std::min<std::uint32_t>(l.maxScrollX, std::uint32_t(bed.cw + l.dataRect.width())));
    const std::uint32_t right = l.scrollX;
    clickBar(h, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(l.scrollX, right > std::uint32_t(l.dataRect.width()) ? right - std::uint32_t(l.dataRect.width()) : 0u);

    // Dragging the thumb goes to the tracked row.
    v->setSliderPosition(int(l.maxTopRow));
    EXPECT_EQ(l.topRow, l.maxTopRow);
}

} // namespace
