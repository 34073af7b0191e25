// The overview strip in the main window: beside the editor, shown and hidden
// from the View menu with the choice kept over Exit and a new start, and its
// summary right after typing, fills, Open, a device command's marks and a
// module's own empty value.
#include "frame_bed.h"
#include "summary_check.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::hexedit::StripKind;
using quorvel::hexedit::test::kindCounts;
using quorvel::hexedit::test::summaryMatches;
using quorvel::testing::FrameBed;

namespace {

QMenu* menuNamed(gui::CMainFrame& f, const QString& title)
{
    for (QAction* a : f.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Runs a Buffer command whose dialog the person answers with value.
void runBufferCommand(gui::CMainFrame& f, int id, const QString& value)
{
    QTimer::singleShot(0, [value] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* edit = dialog->findChild<QLineEdit*>()) edit->setText(value);
        dialog->accept();
    });
    ASSERT_TRUE(f.runCommand(id));
}

TEST(OverviewInFrame, SitsAtTheRightOfTheEditorAsTallAsIt)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    hexedit::COverviewStrip* strip = f.overview();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->parentWidget(), bed.editor().parentWidget());
    EXPECT_EQ(strip->geometry().left(), bed.editor().geometry().right() + 1);
    EXPECT_EQ(strip->geometry().top(), bed.editor().geometry().top());
    EXPECT_EQ(strip->height(), bed.editor().height());
    EXPECT_EQ(strip->width(), hexedit::COverviewStrip::kWidth);
}

TEST(OverviewInFrame, TheViewMenuHidesAndShowsItAndTheChoiceSurvivesExitAndANewStart)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    QMenu* view = menuNamed(f, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    QStringList items;
    for (QAction* a : view->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"&Toolbar", "&Status Bar", "&Overview Strip", "", "&Fit Bytes to Width",
                               "&8 Bytes per Row", "1&6 Bytes per Row", "&32 Bytes per Row"}));
    QAction* item = f.action(kIdViewOverview);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->statusTip(), QStringLiteral("Show or hide the overview strip beside the hex view"));

    const int editorWidth = bed.editor().width();
    item->trigger(); // as a click on the menu item
    FrameBed::settle();
    EXPECT_TRUE(f.overview()->isHidden());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(bed.editor().width(), editorWidth + hexedit::COverviewStrip::kWidth); // the editor takes its room

    ASSERT_TRUE(f.runCommand(kIdAppExit));
    const std::string saved = bed.folder.read("quorvel.ini");
    EXPECT_NE(saved.find("overview=0"), std::string::npos) << saved;

    // A new start from that file.
    bed.frame.reset();
    gui::CMainFrame& again = bed.open(saved);
    EXPECT_TRUE(again.overview()->isHidden());
    EXPECT_FALSE(again.action(kIdViewOverview)->isChecked());
    ASSERT_TRUE(again.runCommand(kIdViewOverview));
    EXPECT_FALSE(again.overview()->isHidden());
    EXPECT_TRUE(again.action(kIdViewOverview)->isChecked());
    ASSERT_TRUE(again.runCommand(kIdAppExit));
    EXPECT_NE(bed.folder.read("quorvel.ini").find("overview=1"), std::string::npos);
}

TEST(OverviewInFrame, FollowsTypingFillsAndOpen)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // FIX256: 32 KB, blocks of 8 bytes
    hexedit::CHexEditBase& e = bed.editor();
    const hexedit::COverviewStrip& strip = *f.overview();
    ASSERT_EQ(strip.summary().length(), 32768u);
    EXPECT_EQ(kindCounts(strip.summary()).blank, 4096u);

    // Typing two digits over byte 0x100.
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    e.setFocus();
    FrameBed::settle();
    e.SetCaret(0x100, true);
    QTest::keyClicks(&e, QStringLiteral("12"));
    ASSERT_EQ(e.GetByte(0x100), 0x12);
    EXPECT_EQ(strip.summary().blockKind(0x100 / 8), StripKind::Data);
    EXPECT_EQ(kindCounts(strip.summary()).data, 1u);
    EXPECT_TRUE(summaryMatches(strip, e, 0xFF));

    runBufferCommand(f, kIdBufferFill, QStringLiteral("0"));
    ASSERT_EQ(e.GetByte(32767), 0x00);
    EXPECT_EQ(kindCounts(strip.summary()).data, 4096u);
    EXPECT_TRUE(summaryMatches(strip, e, 0xFF));
    runBufferCommand(f, kIdBufferXor, QStringLiteral("255"));
    EXPECT_EQ(kindCounts(strip.summary()).blank, 4096u);
    EXPECT_TRUE(summaryMatches(strip, e, 0xFF));

    // Open a file whose first quarter is data and the rest blank.
    std::string bytes(32768, '\xFF');
    for (std::size_t i = 0; i < 8192; ++i) bytes[i] = char(i & 0x7F);
    bed.files.answers = {quorvel::testing::chosenFile(bed.folder.write("part.bin", bytes))};
    f.OnFileOpen();
    ASSERT_EQ(e.GetByte(1), 0x01);
    EXPECT_TRUE(summaryMatches(strip, e, 0xFF));
    EXPECT_EQ(kindCounts(strip.summary()).data, 1024u);
    EXPECT_EQ(kindCounts(strip.summary()).blank, 3072u);
    std::vector<StripKind> kinds;
    strip.summary().rowKinds(400, kinds);
    EXPECT_EQ(kinds[0], StripKind::Data);
    EXPECT_EQ(kinds[99], StripKind::Data);
    EXPECT_EQ(kinds[100], StripKind::Blank);
}

TEST(OverviewInFrame, ShowsTheMarksADeviceCommandSets)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_COMPARE] = 1;
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_COMPARE;
    s.script[0] = {kCallSetMark, 0x2000, 1, nullptr, 0, nullptr};
    s.script[1] = {kCallSetMark, 0x7FFF, 1, nullptr, 0, nullptr};
    s.script[2] = {kCallPutByte, 0x4000, 0x00, nullptr, 0, nullptr};
    // Through the buffer pointer, which the editor learns of after the call.
    s.script[3] = {kCallBufWrite, 0x6000, 0x00, nullptr, 0, nullptr};
    s.scriptLength = 4;
    gui::CMainFrame& f = bed.open();
    ASSERT_TRUE(f.runCommand(kIdDeviceCompare));
    const hexedit::COverviewStrip& strip = *f.overview();
    EXPECT_TRUE(summaryMatches(strip, bed.editor(), 0xFF));
    EXPECT_EQ(strip.summary().blockKind(0x2000 / 8), StripKind::Marked);
    EXPECT_EQ(strip.summary().blockKind(0x7FFF / 8), StripKind::Marked);
    EXPECT_EQ(strip.summary().blockKind(0x4000 / 8), StripKind::Data);
    EXPECT_EQ(bed.editor().GetByte(0x6000), 0x00);
    EXPECT_EQ(strip.summary().blockKind(0x6000 / 8), StripKind::Data);
    EXPECT_EQ(kindCounts(strip.summary()).marked, 2u);
}

TEST(OverviewInFrame, BlankMeansTheBoundModulesEmptyValue)
{
    FrameBed bed;
    bed.module->emptyval = 0x00; // a module whose erased bytes read 0x00
    gui::CMainFrame& f = bed.open();
    const hexedit::COverviewStrip& strip = *f.overview();
    ASSERT_EQ(bed.editor().GetByte(0), 0x00);
    EXPECT_EQ(strip.summary().emptyValue(), 0x00);
    EXPECT_EQ(kindCounts(strip.summary()).blank, 4096u);
    bed.editor().SetByte(9, 0xFF);
    EXPECT_EQ(strip.summary().blockKind(1), StripKind::Data);
}

} // namespace
