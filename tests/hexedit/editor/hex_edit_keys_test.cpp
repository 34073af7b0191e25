// Keyboard input on a shown editor: caret keys, Shift-selection, typing,
// the keypad marks, Ctrl+A/C/V before the window's shortcuts, Tab.
#include "input_fixture.h"

#include <QClipboard>
#include <QMimeData>
#include <QShortcut>

#include <gtest/gtest.h>

#include "case_name.h"

using namespace quorvel::hexedit;
using quorvel::hexedit::test::InputBed;

namespace {

struct MoveCase {
    const char* what;
    std::uint32_t from;
    bool fromHigh;
    Qt::Key key;
    std::uint32_t to;
    bool toHigh;
};

class CaretKeys : public ::testing::TestWithParam<MoveCase> {};

// 1000 bytes, 16 a row, 10 rows visible: the last row holds 992..999.
TEST_P(CaretKeys, MoveAsTheTableSays)
{
    const MoveCase& c = GetParam();
    InputBed bed;
    bed.editor->SetCaret(c.from, c.fromHigh);
    QSignalSpy address(bed.editor, &CHexEditBase::addressMessage);
    bed.key(c.key);
    EXPECT_EQ(bed.editor->caret(), c.to);
    EXPECT_EQ(bed.editor->caretHigh(), c.toHigh);
    ASSERT_EQ(address.count(), 1);
    EXPECT_EQ(address.at(0).at(0).value<std::uint32_t>(), c.to);
    EXPECT_FALSE(bed.editor->HasSelection());
    // The caret's row is in view after every move.
    const HexLayout& l = bed.layout();
    EXPECT_GE(c.to / 16, l.topRow);
    EXPECT_LT(c.to / 16, l.topRow + std::uint32_t(l.fullRows));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CaretKeys,
    ::testing::Values(MoveCase{"right high to low", 5, true, Qt::Key_Right, 5, false},
                      MoveCase{"right low to next high", 5, false, Qt::Key_Right, 6, true},
                      MoveCase{"right at the last byte low stays", 999, false, Qt::Key_Right, 999, false},
                      MoveCase{"left low to high", 5, false, Qt::Key_Left, 5, true},
                      MoveCase{"left high to previous low", 5, true, Qt::Key_Left, 4, false},
                      MoveCase{"left at byte 0 high stays", 0, true, Qt::Key_Left, 0, true},
                      MoveCase{"down a row same digit", 3, false, Qt::Key_Down, 19, false},
                      MoveCase{"down on the last row", 995, true, Qt::Key_Down, 999, false},
                      MoveCase{"down on the row before the last past the end", 988, true, Qt::Key_Down, 999, false},
                      MoveCase{"up a row", 40, true, Qt::Key_Up, 24, true},
                      MoveCase{"up on the first row", 5, false, Qt::Key_Up, 0, true},
                      MoveCase{"page down nine rows", 3, true, Qt::Key_PageDown, 3 + 9 * 16, true},
                      MoveCase{"page down near the end", 900, true, Qt::Key_PageDown, 999, false},
                      MoveCase{"page up nine rows", 500, false, Qt::Key_PageUp, 500 - 9 * 16, false},
                      MoveCase{"page up near the start", 100, false, Qt::Key_PageUp, 0, true},
                      MoveCase{"home", 777, false, Qt::Key_Home, 0, true},
                      MoveCase{"end", 3, true, Qt::Key_End, 999, false}),
    quorvel::test::CaseName{});

TEST(EditorKeys, ShiftRightThreeTimesSelectsFromTheAnchor)
{
    InputBed bed;
    bed.editor->SetCaret(2, true);
    const std::pair<std::uint32_t, std::uint32_t> selected[] = {{2, 2}, {2, 3}, {2, 3}};
    const std::pair<std::uint32_t, bool> carets[] = {{2, false}, {3, true}, {3, false}};
    for (int i = 0; i < 3; ++i) {
        bed.key(Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(bed.editor->selectionStart(), selected[i].first) << i;
        EXPECT_EQ(bed.editor->selectionEnd(), selected[i].second) << i;
        EXPECT_EQ(bed.editor->caret(), carets[i].first) << i;
        EXPECT_EQ(bed.editor->caretHigh(), carets[i].second) << i;
    }
    EXPECT_EQ(bed.editor->anchor(), 2u);

    // Backwards past the anchor: the smaller end comes first.
    for (int i = 0; i < 4; ++i) bed.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(bed.editor->selectionStart(), 1u);
    EXPECT_EQ(bed.editor->selectionEnd(), 2u);

    // An unshifted move drops selection and anchor.
    bed.key(Qt::Key_Down);
    EXPECT_FALSE(bed.editor->HasSelection());
    EXPECT_EQ(bed.editor->anchor(), kNone);
}

struct TypeCase {
    const char* what;
    std::uint32_t length;
    std::uint8_t fill;
    std::uint32_t caret;
    bool high;
    const char* keys;
    std::vector<std::uint8_t> bytesAfter; // from the caret's byte on
    std::uint32_t caretAfter;
    bool highAfter;
    int changes;
};

class Typing : public ::testing::TestWithParam<TypeCase> {};

TEST_P(Typing, OverwritesDigitByDigit)
{
    const TypeCase& c = GetParam();
    InputBed bed(0);
    bed.fill(c.length, c.fill);
    bed.editor->SetCaret(c.caret, c.high);
    QSignalSpy changes(bed.editor, &CHexEditBase::editChanged);
    bed.type(c.keys);
    for (std::size_t i = 0; i < c.bytesAfter.size(); ++i)
        EXPECT_EQ(bed.editor->GetByte(c.caret + std::uint32_t(i)), c.bytesAfter[i]) << i;
    EXPECT_EQ(bed.editor->caret(), c.caretAfter);
    EXPECT_EQ(bed.editor->caretHigh(), c.highAfter);
    EXPECT_EQ(changes.count(), c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, Typing,
    ::testing::Values(TypeCase{"4 then 1", 0xFF, 0xFF, 0, true, "41", {0x41, 0xFF}, 1, true, 2},
                      TypeCase{"4 alone", 0xFF, 0xFF, 0, true, "4", {0x4F}, 0, false, 1},
                      TypeCase{"upper and lower case letters", 16, 0, 3, true, "aBcD", {0xAB, 0xCD}, 5, true, 4},
                      TypeCase{"low digit first", 16, 0x12, 3, false, "9", {0x19, 0x12}, 4, true, 1},
                      TypeCase{"last byte low digit replaced again", 8, 0x00, 7, true, "567", {0x57}, 7, false, 3},
                      TypeCase{"not hex digits", 16, 0x12, 0, true, "gz -.", {0x12}, 0, true, 0}),
    quorvel::test::CaseName{});

TEST(EditorKeys, TypingIsRefusedWhenReadOnlyOrWithoutAnImage)
{
    InputBed bed(0);
    bed.fill(16, 0x12);
    bed.editor->SetReadOnly(true, false);
    QSignalSpy changes(bed.editor, &CHexEditBase::editChanged);
    bed.type("ab");
    EXPECT_EQ(bed.editor->GetByte(0), 0x12);
    EXPECT_EQ(bed.editor->caret(), 0u);
    bed.editor->SetReadOnly(false, false);
    bed.editor->SetData(nullptr, 0, true);
    bed.type("ab");
    bed.key(Qt::Key_Right);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(bed.editor->caret(), 0u);
}

TEST(EditorKeys, ShiftWithAHexLetterExtendsFromTheCaret)
{
    InputBed bed(0);
    bed.fill(16, 0);
    bed.editor->SetCaret(4, true);
    QTest::keyClick(bed.editor, Qt::Key_A, Qt::ShiftModifier); // "A": high digit, caret to the low one
    QTest::keyClick(bed.editor, Qt::Key_B, Qt::ShiftModifier); // "B": low digit, caret to byte 5
    EXPECT_EQ(bed.editor->GetByte(4), 0xAB);
    EXPECT_EQ(bed.editor->selectionStart(), 4u);
    EXPECT_EQ(bed.editor->selectionEnd(), 5u);
}

TEST(EditorKeys, PlusMinusAndStarSetClearAndInvertTheMarks)
{
    // The keypad's keys and the main keyboard's alike.
    for (const Qt::KeyboardModifiers pad : {Qt::KeyboardModifiers(Qt::KeypadModifier), Qt::KeyboardModifiers()}) {
        SCOPED_TRACE(pad == Qt::KeypadModifier ? "keypad" : "main keyboard");
        InputBed bed(0);
        bed.fill(20, 0);
        bed.editor->SetMark(3, true, false);
        bed.key(Qt::Key_Asterisk, pad);
        for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(bed.editor->IsMarked(i), i != 3) << i;
        bed.key(Qt::Key_Minus, pad);
        for (std::uint32_t i = 0; i < 20; ++i) EXPECT_FALSE(bed.editor->IsMarked(i)) << i;
        bed.key(Qt::Key_Plus, pad);
        EXPECT_EQ(bed.editor->markBitmap(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(bed.editor->GetByte(0), 0) << "no key typed a byte";
    }
}

TEST(EditorKeys, CtrlKeysGoToTheEditorBeforeTheWindowsShortcuts)
{
    InputBed bed;
    int shortcutRuns = 0;
    for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_C),
                              QKeySequence(Qt::CTRL | Qt::Key_V)}) {
        auto* s = new QShortcut(keys, bed.window.get());
        QObject::connect(s, &QShortcut::activated, [&] { ++shortcutRuns; });
    }
    bed.editor->SetCaret(7, true);
    bed.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(bed.editor->selectionStart(), 0u);
    EXPECT_EQ(bed.editor->selectionEnd(), 999u);
    EXPECT_EQ(bed.editor->caret(), 7u); // Select all leaves the caret

    bed.editor->SetSelection(16, 19, false, false);
    bed.key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat("BinaryData"));
    EXPECT_EQ(mime->data("BinaryData"), QByteArray("\x04\x00\x00\x00\x10\x11\x12\x13", 8));

    bed.editor->SetSelection(kNone, kNone, false, false);
    bed.editor->SetCaret(500, true);
    bed.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(bed.editor->GetByte(500), 0x10);
    EXPECT_EQ(bed.editor->GetByte(503), 0x13);
    EXPECT_EQ(bed.editor->GetByte(504), std::uint8_t(504));
    EXPECT_EQ(shortcutRuns, 0);

    // Other Ctrl keys reach the window's shortcuts as usual.
    auto* other = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), bed.window.get());
    QObject::connect(other, &QShortcut::activated, [&] { ++shortcutRuns; });
    bed.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(shortcutRuns, 1);
}

TEST(EditorKeys, TabMovesTheFocusToTheNextControl)
{
    InputBed bed;
    auto* before = new QWidget(bed.window.get());
    before->setFocusPolicy(Qt::StrongFocus);
    before->show();
    QWidget::setTabOrder(before, bed.editor);
    auto* after = new QWidget(bed.window.get());
    after->setFocusPolicy(Qt::StrongFocus);
    after->show();
    QWidget::setTabOrder(bed.editor, after);
    bed.focus();
    ASSERT_TRUE(bed.editor->hasFocus());

    bed.key(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    bed.focus();
    bed.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(bed.editor->GetByte(0), 0); // nothing typed
}

} // namespace
