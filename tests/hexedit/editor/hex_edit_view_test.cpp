// Layout, scroll bars and caret of a shown editor with a real font.
#include "editor_fixture.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace quorvel::hexedit;
using quorvel::hexedit::test::ShownEditor;

namespace {

TEST(HexEditView, FitToWidthUsesTheMeasuredFont)
{
    ShownEditor s;
    s.editor->SetAddressDigits(6, false);
    s.editor->ShowAddress(true, false);
    s.editor->ShowAscii(true, false);
    s.editor->SetBytesPerRow(16, true, false);
    s.setViewportSize(800, 300);
    s.fill(64, 0x41); // fits: no scroll bar takes width away

    const HexLayout& l = s.editor->layout();
    EXPECT_EQ(l.charWidth, s.cw);
    EXPECT_EQ(l.lineHeight, s.lh);
    EXPECT_EQ(l.dataRect, (PixelRect{5, 5, 795, 295}));
    EXPECT_EQ(l.addrWidth, 6 * s.cw + 5);
    EXPECT_EQ(l.rowBytes, fittedRowBytes(790, l.addrWidth, s.cw, true));
    EXPECT_GT(l.rowBytes, 16u);
}

TEST(HexEditView, VerticalBarFollowsTheRowLimit)
{
    ShownEditor s;
    s.editor->SetBytesPerRow(16, false, false);
    s.setViewportSize(60 * s.cw, 10 * s.lh + 10); // 10 whole rows, wide enough for 16 bytes
    s.fill(1000, 0);

    const HexLayout& l = s.editor->layout();
    EXPECT_EQ(l.fullRows, 10);
    EXPECT_EQ(l.maxTopRow, 53u);
    QScrollBar* v = s.editor->verticalScrollBar();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->minimum(), 0);
    EXPECT_EQ(v->maximum() + v->pageStep() - 1, 62); // range 0..62, page 10
    EXPECT_EQ(v->pageStep(), 10);
    EXPECT_FALSE(s.editor->horizontalScrollBar()->isVisible());

    s.fill(100, 0); // shorter than one screen
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(s.editor->layout().topRow, 0u);
}

TEST(HexEditView, ScrollingKeepsTheTopRowWithinItsLimit)
{
    ShownEditor s;
    s.editor->SetBytesPerRow(16, false, false);
    s.setViewportSize(60 * s.cw, 10 * s.lh + 10);
    s.fill(1000, 0);

    s.editor->SetTopRow(80, true);
    EXPECT_EQ(s.editor->layout().topRow, 53u);
    EXPECT_EQ(s.editor->verticalScrollBar()->value(), 53);
    s.editor->ScrollRows(-60, true);
    EXPECT_EQ(s.editor->layout().topRow, 0u);

    // Dragging the bar moves the view.
    s.editor->verticalScrollBar()->setValue(20);
    EXPECT_EQ(s.editor->layout().topRow, 20u);

    // One wheel notch forward scrolls one row toward the start.
    QWheelEvent wheel(QPointF(10, 10), s.editor->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.editor->viewport(), &wheel);
    EXPECT_EQ(s.editor->layout().topRow, 18u);

    // New data keeps the scroll position; the layout only lowers it.
    s.fill(1000, 0xFF);
    EXPECT_EQ(s.editor->layout().topRow, 18u);
    s.fill(300, 0xFF); // 19 rows: the top may be at most 9
    EXPECT_EQ(s.editor->layout().topRow, 9u);
}

TEST(HexEditView, MakeVisibleScrollsASelectionIntoView)
{
    ShownEditor s;
    s.editor->SetBytesPerRow(16, false, false);
    s.setViewportSize(60 * s.cw, 10 * s.lh + 10);
    s.fill(1000, 0);

    s.editor->SetSelection(300, 305, true, true);
    EXPECT_EQ(s.editor->layout().topRow, 10u); // the end byte in the last whole row
    s.editor->SetSelection(20, 30, true, true);
    EXPECT_EQ(s.editor->layout().topRow, 1u);
}

TEST(HexEditView, CaretFollowsTheViewAndTheFocus)
{
    ShownEditor s;
    s.editor->SetBytesPerRow(16, false, false);
    s.setViewportSize(60 * s.cw, 10 * s.lh + 10);
    s.fill(1000, 0);
    s.focus();
    ASSERT_TRUE(s.editor->hasFocus());

    s.editor->SetCaret(17, false);
    ASSERT_TRUE(s.editor->caretShown());
    const PixelRect r = s.editor->caretRect();
    EXPECT_EQ(r, *caretBox(s.editor->layout(), 17, false));
    EXPECT_EQ(r.left, 5 + s.cw * 4);
    EXPECT_EQ(r.top, 5 + s.lh + 1);
    EXPECT_EQ(r.height(), s.lh - 1);

    s.editor->SetCaret(16 * 40, true); // row 40: outside the view
    EXPECT_FALSE(s.editor->caretShown());
    s.editor->SetTopRow(35, true);
    EXPECT_TRUE(s.editor->caretShown());
    EXPECT_EQ(s.editor->caretRect().top, 5 + 5 * s.lh + 1);

    s.editor->clearFocus();
    QWidget other(s.window.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    ShownEditor::settle();
    EXPECT_FALSE(s.editor->caretShown());
}

} // namespace
