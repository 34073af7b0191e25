// The Edit menu through the main window's routing: Copy and Paste reach the
// editor from the menu, the toolbar and Ctrl+Insert / Shift+Insert; Cut,
// Undo and Redo reach the frame's undo history by menu and keys.
#include "frame_bed.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::FrameBed;

namespace {

QByteArray binaryOnClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat("BinaryData") ? mime->data("BinaryData") : QByteArray();
}

TEST(MainFrameEdit, CopyPasteCutUndoAndRedoReachTheirHandlers)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    hexedit::CHexEditBase& e = bed.editor();
    ASSERT_GT(e.length(), 64u);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    e.setFocus();
    FrameBed::settle();
    for (int i = 0; i < 8; ++i) e.SetByte(std::uint32_t(i), std::uint8_t(0xA0 + i));

    EXPECT_TRUE(f.action(kIdEditCopy)->isEnabled());
    EXPECT_TRUE(f.action(kIdEditPaste)->isEnabled());
    EXPECT_FALSE(f.action(kIdEditCut)->isEnabled()) << "nothing selected";
    f.updateCommandStates();
    EXPECT_TRUE(f.action(kIdEditUndo)->isEnabled()) << "the bytes set are changes";
    EXPECT_FALSE(f.action(kIdEditRedo)->isEnabled());

    // Menu item Copy.
    QGuiApplication::clipboard()->clear();
    e.SetSelection(0, 1, false, false);
    f.action(kIdEditCopy)->trigger();
    EXPECT_EQ(binaryOnClipboard(), QByteArray("\x02\x00\x00\x00\xA0\xA1", 6));

    // Ctrl+Insert copies, Shift+Insert pastes at the selection start.
    e.SetSelection(2, 4, false, false);
    QTest::keyClick(&e, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(binaryOnClipboard(), QByteArray("\x03\x00\x00\x00\xA2\xA3\xA4", 7));
    e.SetSelection(40, 40, false, false);
    QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(e.GetByte(40), 0xA2);
    EXPECT_EQ(e.GetByte(42), 0xA4);
    EXPECT_EQ(e.selectionEnd(), 42u);

    // Menu item Paste.
    e.SetSelection(hexedit::kNone, hexedit::kNone, false, false);
    e.SetCaret(50, true);
    f.action(kIdEditPaste)->trigger();
    EXPECT_EQ(e.GetByte(50), 0xA2);
    EXPECT_EQ(e.selectionStart(), 50u);

    // Ctrl+X cuts the selection: on the clipboard, its bytes the empty value;
    // Ctrl+Z puts them back, Ctrl+Y cuts again, Shift+Delete cuts too.
    e.SetSelection(0, 2, false, false);
    f.updateCommandStates();
    ASSERT_TRUE(f.action(kIdEditCut)->isEnabled());
    QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(binaryOnClipboard(), QByteArray("\x03\x00\x00\x00\xA0\xA1\xA2", 7));
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(e.GetByte(i), 0xFF) << i;
    EXPECT_EQ(e.GetByte(3), 0xA3);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(e.GetByte(i), 0xA0 + i) << i;
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.GetByte(1), 0xFF);
    QTest::keyClick(&e, Qt::Key_Z, Qt::AltModifier | Qt::ControlModifier); // no key of Undo: nothing happens
    EXPECT_EQ(e.GetByte(1), 0xFF);
    f.action(kIdEditUndo)->trigger();
    EXPECT_EQ(e.GetByte(1), 0xA1);
    e.SetSelection(3, 3, false, false);
    QTest::keyClick(&e, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(e.GetByte(3), 0xFF);
    EXPECT_EQ(binaryOnClipboard(), QByteArray("\x01\x00\x00\x00\xA3", 5));
    EXPECT_TRUE(f.imageModified());
}

} // namespace
