// Copy, Paste and the context menu on a shown editor, through the real
// clipboard of the platform the tests run on.
#include "input_fixture.h"
#include "quorvel/hexedit/clipboard_format.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include "case_name.h"

using namespace quorvel::hexedit;
using quorvel::hexedit::test::InputBed;

namespace {

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

void putBinary(const QByteArray& block, const QString& text = QString())
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("BinaryData"), block);
    if (!text.isEmpty()) mime->setText(text);
    clipboard()->setMimeData(mime);
}

QByteArray block(std::uint32_t count, std::vector<std::uint8_t> bytes)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char(count >> (8 * i)));
    for (std::uint8_t v : bytes) b.append(char(v));
    return b;
}

std::vector<std::uint8_t> run(std::uint8_t first, std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(first + i);
    return v;
}

struct CopyCase {
    const char* what;
    std::uint32_t start, end;
    const char* text;
};

class CopyLayouts : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyLayouts, BothFormatsAtOnce)
{
    const CopyCase& c = GetParam();
    InputBed bed;
    bed.editor->SetSelection(c.start, c.end, false, false);
    bed.editor->SetCaret(500, false);
    bed.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = clipboard()->mimeData();
    ASSERT_TRUE(mime);
    const std::uint32_t n = c.end - c.start + 1;
    EXPECT_EQ(mime->data("BinaryData"), block(n, run(std::uint8_t(c.start), n)));
    EXPECT_EQ(mime->text().toStdString(), c.text);
    // Copy changes neither selection nor caret.
    EXPECT_EQ(bed.editor->selectionStart(), c.start);
    EXPECT_EQ(bed.editor->selectionEnd(), c.end);
    EXPECT_EQ(bed.editor->caret(), 500u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyLayouts,
    ::testing::Values(
        CopyCase{"sixteen bytes one line of 47 characters", 0x20, 0x2F,
                 "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F\n"},
        CopyCase{"twenty bytes from column 3", 0x13, 0x26,
                 "         13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n20 21 22 23 24 25 26\n"},
        CopyCase{"seventeen bytes from column 9", 0x09, 0x19,
                 "09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18\n19\n"},
        CopyCase{"one byte", 0xFA, 0xFA, "FA\n"}),
    quorvel::test::CaseName{});

TEST(EditorCopy, NothingSelectedLeavesTheClipboardAlone)
{
    InputBed bed;
    clipboard()->setText(QStringLiteral("kept"));
    bed.key(Qt::Key_C, Qt::ControlModifier);
    bed.editor->OnCommand(CHexEditBase::kCmdCopy);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(clipboard()->mimeData()->hasFormat("BinaryData"));
}

struct PasteCase {
    const char* what;
    std::uint32_t length;
    std::uint32_t caret;
    std::uint32_t selStart, selEnd; // kNone: no selection
    QByteArray clip;
    std::uint32_t written; // from the start on; 0: nothing changes
};

class Paste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Paste, ClampedToTheImageAndSelected)
{
    const PasteCase& c = GetParam();
    InputBed bed(0);
    bed.fill(c.length, 0xEE);
    bed.editor->SetCaret(c.caret, true);
    if (c.selStart != kNone) bed.editor->SetSelection(c.selStart, c.selEnd, false, false);
    putBinary(c.clip);
    QSignalSpy changes(bed.editor, &CHexEditBase::editChanged);
    QSignalSpy address(bed.editor, &CHexEditBase::addressMessage);
    bed.key(Qt::Key_V, Qt::ControlModifier);

    const std::uint32_t p = c.selStart != kNone ? c.selStart : c.caret;
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < c.length; ++i)
        if (bed.editor->GetByte(i) != 0xEE) {
            EXPECT_GE(i, p);
            EXPECT_EQ(bed.editor->GetByte(i), std::uint8_t(i - p + 1)) << i;
            ++changed;
        }
    EXPECT_EQ(changed, c.written);
    EXPECT_EQ(address.count(), 0);
    if (c.written == 0) {
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(bed.editor->caret(), c.caret);
        return;
    }
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(bed.editor->selectionStart(), p);
    EXPECT_EQ(bed.editor->selectionEnd(), p + c.written - 1);
    EXPECT_EQ(bed.editor->caret(), p + c.written - 1);
    EXPECT_FALSE(bed.editor->caretHigh());
    // The pasted bytes are scrolled into view.
    const HexLayout& l = bed.layout();
    EXPECT_LE(l.topRow, (p + c.written - 1) / l.rowBytes);
    EXPECT_GE(l.topRow + std::uint32_t(l.fullRows), (p + c.written - 1) / l.rowBytes + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Paste,
    ::testing::Values(
        PasteCase{"ten bytes four before the end", 1000, 996, kNone, kNone, block(10, run(1, 10)), 4},
        PasteCase{"fits at the caret", 1000, 300, kNone, kNone, block(10, run(1, 10)), 10},
        PasteCase{"at the selection start, longer than the selection", 1000, 5, 100, 101, block(10, run(1, 10)), 10},
        PasteCase{"count larger than the bytes that follow", 1000, 20, kNone, kNone, block(50, run(1, 6)), 6},
        PasteCase{"count FFFFFFFF", 1000, 20, kNone, kNone, block(0xFFFFFFFF, run(1, 3)), 3},
        PasteCase{"count larger than the image", 64, 0, kNone, kNone, block(200, run(1, 200)), 64},
        PasteCase{"count zero", 1000, 20, kNone, kNone, block(0, run(1, 5)), 0},
        PasteCase{"shorter than the count field", 1000, 20, kNone, kNone, QByteArray("\x05\x00\x00", 3), 0},
        PasteCase{"empty block", 1000, 20, kNone, kNone, QByteArray(), 0}),
    quorvel::test::CaseName{});

TEST(EditorPaste, RefusedWhenReadOnlyOrTextOnly)
{
    InputBed bed(0);
    bed.fill(32, 0xEE);
    QSignalSpy changes(bed.editor, &CHexEditBase::editChanged);
    clipboard()->setText(QStringLiteral("41 42 43\n"));
    bed.key(Qt::Key_V, Qt::ControlModifier);
    putBinary(block(2, {1, 2}));
    bed.editor->SetReadOnly(true, false);
    bed.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 0);
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(bed.editor->GetByte(i), 0xEE) << i;
}

TEST(EditorClipboard, RoundTripBetweenTwoEditors)
{
    InputBed from;
    from.editor->SetSelection(0x40, 0x4F + 16, false, false);
    from.editor->OnCommand(CHexEditBase::kCmdCopy);
    const QMimeData* mime = clipboard()->mimeData();
    if (!mime || !mime->hasFormat("BinaryData"))
        GTEST_SKIP() << "this platform's clipboard does not keep the BinaryData format";
    InputBed to(0);
    to.fill(100, 0);
    to.editor->SetCaret(90, true);
    to.editor->OnCommand(CHexEditBase::kCmdPaste);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(to.editor->GetByte(90 + i), 0x40 + i) << i;
    EXPECT_EQ(to.editor->GetByte(89), 0);
    EXPECT_EQ(to.editor->selectionEnd(), 99u);
}

struct MenuCase {
    const char* what;
    std::uint32_t selStart, selEnd; // kNone: none
    bool binaryOnClipboard;
    bool readOnly;
    std::uint32_t clicked;       // the byte under the right click; kNone: the menu key
    bool copyEnabled, pasteEnabled;
    std::uint32_t caretAfter;    // caret before is 500 high
    bool keepsSelection;
};

class ContextMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenu, TwoItemsAndTheirEnabling)
{
    const MenuCase& c = GetParam();
    InputBed bed;
    bed.editor->SetCaret(500, false);
    if (c.selStart != kNone) bed.editor->SetSelection(c.selStart, c.selEnd, false, false);
    if (c.binaryOnClipboard)
        putBinary(block(1, {1}));
    else
        clipboard()->clear();
    bed.editor->SetReadOnly(c.readOnly, false);
    QSignalSpy address(bed.editor, &CHexEditBase::addressMessage);

    if (c.clicked == kNone) {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), bed.editor->mapToGlobal(QPoint()));
        QApplication::sendEvent(bed.editor, &menuKey);
    } else {
        const QPoint p = bed.digitPoint(c.clicked, false);
        QContextMenuEvent click(QContextMenuEvent::Mouse, p, bed.view()->mapToGlobal(p));
        QApplication::sendEvent(bed.view(), &click);
    }
    ASSERT_EQ(bed.editor->prepared, 1);
    ASSERT_EQ(bed.editor->items.size(), 2u);
    EXPECT_EQ(bed.editor->items[0].text, "Copy");
    EXPECT_EQ(bed.editor->items[0].enabled, c.copyEnabled);
    EXPECT_EQ(bed.editor->items[1].text, "Paste");
    EXPECT_EQ(bed.editor->items[1].enabled, c.pasteEnabled);
    EXPECT_EQ(bed.editor->caret(), c.caretAfter);
    EXPECT_EQ(bed.editor->HasSelection(), c.keepsSelection);
    if (c.keepsSelection) {
        EXPECT_EQ(bed.editor->selectionStart(), c.selStart);
        EXPECT_EQ(bed.editor->selectionEnd(), c.selEnd);
    }
    EXPECT_EQ(address.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, ContextMenu,
    ::testing::Values(
        MenuCase{"nothing selected empty clipboard", kNone, kNone, false, false, 30, false, false, 30, false},
        MenuCase{"click inside the selection", 10, 20, true, false, 15, true, true, 500, true},
        MenuCase{"click outside the selection", 10, 20, true, false, 40, false, true, 40, false},
        MenuCase{"read only", 10, 20, true, true, 12, true, false, 500, true},
        MenuCase{"text only on the clipboard is no paste", 10, 20, false, false, 12, true, false, 500, true},
        MenuCase{"menu key keeps caret and selection", 10, 20, true, false, kNone, true, true, 500, true}),
    quorvel::test::CaseName{});

TEST(EditorContextMenu, ChosenItemsRunCopyAndPaste)
{
    InputBed bed;
    bed.editor->SetSelection(0x30, 0x33, false, false);
    bed.editor->choose = QStringLiteral("Copy");
    const QPoint p = bed.digitPoint(0x31, true);
    QContextMenuEvent click(QContextMenuEvent::Mouse, p, bed.view()->mapToGlobal(p));
    QApplication::sendEvent(bed.view(), &click);
    ASSERT_TRUE(clipboard()->mimeData()->hasFormat("BinaryData"));
    EXPECT_EQ(clipboard()->mimeData()->data("BinaryData"), block(4, {0x30, 0x31, 0x32, 0x33}));

    bed.editor->choose = QStringLiteral("Paste");
    const QPoint q = bed.digitPoint(0x80, true); // outside: the caret goes there first
    QContextMenuEvent again(QContextMenuEvent::Mouse, q, bed.view()->mapToGlobal(q));
    QApplication::sendEvent(bed.view(), &again);
    EXPECT_EQ(bed.editor->GetByte(0x80), 0x30);
    EXPECT_EQ(bed.editor->GetByte(0x83), 0x33);
    EXPECT_EQ(bed.editor->selectionStart(), 0x80u);
    EXPECT_EQ(bed.editor->selectionEnd(), 0x83u);
}

} // namespace
