// The Edit menu through the main window's routing: Copy and Paste reach the
// editor from the menu, the toolbar and Ctrl+Insert / Shift+Insert; Cut and
// Undo stay greyed and their keys do nothing.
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

TEST(MainFrameEdit, CopyAndPasteReachTheEditorCutAndUndoStayGreyed)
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
    EXPECT_FALSE(f.action(kIdEditCut)->isEnabled());
    EXPECT_FALSE(f.action(kIdEditUndo)->isEnabled());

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

    // Cut's and Undo's keys do nothing to the image or the clipboard.
    std::vector<std::uint8_t> before(e.length());
    e.GetData(before.data(), e.length());
    for (auto [key, mods] : {std::pair{Qt::Key_X, Qt::ControlModifier}, std::pair{Qt::Key_Delete, Qt::ShiftModifier},
                             std::pair{Qt::Key_Z, Qt::ControlModifier}})
        QTest::keyClick(&e, key, mods);
    std::vector<std::uint8_t> after(e.length());
    e.GetData(after.data(), e.length());
    EXPECT_EQ(before, after);
    EXPECT_EQ(binaryOnClipboard(), QByteArray("\x03\x00\x00\x00\xA2\xA3\xA4", 7));
}

} // namespace
