// Choosing the chip in the main window: the chip list box filters as the
// user types and shows each chip's maker; Detect picks the chip of the list
// whose identifier the chip in the socket gives. The real flashvpp module on
// the virtual board, with a chip list of the test's own.
#include "staged_bed.h"

#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include "detect_chip_list.h"
#include "modal_driver.h"
#include "quorvel/gui/chip_choice_dialog.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::StagedBed;
using quorvel::testing::kDetectChipList;

namespace {

struct ChipChoice : ::testing::Test {
    // socket: the virtual part in the socket; lastchip: the chip selected at start.
    void start(const std::string& socket, const std::string& lastchip, const std::string& list = kDetectChipList)
    {
        bed = std::make_unique<StagedBed>(socket, lastchip, "FLASHVPP", list);
        ASSERT_TRUE(bed->start()) << ::testing::PrintToString(bed->messages());
        frame = bed->frame.get();
        combo = frame->chipCombo();
    }
    QStringList column(const QAbstractItemModel* model, int col) const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, col).data().toString();
        return texts;
    }
    void type(const QString& text)
    {
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
        QApplication::processEvents();
    }

    std::unique_ptr<StagedBed> bed;
    gui::CMainFrame* frame = nullptr;
    QComboBox* combo = nullptr;
};

TEST_F(ChipChoice, TheListShowsTheMakerBesideEveryName)
{
    start("28F010", "28F010");
    EXPECT_EQ(column(combo->model(), 0),
              (QStringList{"28F256A", "28F512", "28F010", "Am28F010", "Twin28F010", "28F020"}));
    EXPECT_EQ(column(combo->model(), 1), (QStringList{"Intel", "Intel", "Intel", "AMD", "Test", ""}));
    auto* view = qobject_cast<QTreeView*>(combo->view());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_EQ(combo->currentText(), QStringLiteral("28F010")) << "the box itself shows the name alone";
}

TEST_F(ChipChoice, TypingFiltersByAnyPartOfTheNameWithoutRegardToCase)
{
    start("28F010", "28F010");
    QCompleter* completer = combo->completer();
    ASSERT_NE(completer, nullptr);
    struct Case {
        const char* typed;
        QStringList names, makers;
    };
    const Case cases[] = {
        {"f01", {"28F010", "Am28F010", "Twin28F010"}, {"Intel", "AMD", "Test"}},
        {"AM28", {"Am28F010"}, {"AMD"}},
        {"28f0", {"28F010", "Am28F010", "Twin28F010", "28F020"}, {"Intel", "AMD", "Test", ""}},
        {"256a", {"28F256A"}, {"Intel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(QString::fromLatin1(c.typed));
        EXPECT_TRUE(completer->popup()->isVisible());
        EXPECT_EQ(column(completer->completionModel(), 0), c.names);
        EXPECT_EQ(column(completer->completionModel(), 1), c.makers);
        EXPECT_EQ(combo->count(), 6) << "the list itself keeps every chip";
        EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F010")) << "typing selects nothing";
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
    }
}

TEST_F(ChipChoice, APickFromTheFilteredListSelectsThatChip)
{
    start("28F010", "28F010");
    bed->editor().SetByte(0, 0x12);
    type(QStringLiteral("twin"));
    QAbstractItemView* popup = combo->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("Twin28F010"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Twin28F010"));
    EXPECT_EQ(bed->host->settings().lastchip, "Twin28F010");
    EXPECT_EQ(bed->host->cb().size, 131072u);
    EXPECT_EQ(bed->editor().GetByte(0), 0xFF) << "a new chip starts a blank image";
}

TEST_F(ChipChoice, AWholeNameInAnyCaseAndReturnSelectsThatChip)
{
    start("28F010", "28F010");
    type(QStringLiteral("am28f010"));
    QTest::keyClick(combo->completer()->popup(), Qt::Key_Return); // no row chosen in the pop-up
    QApplication::processEvents();
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("Am28F010"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Am28F010")) << "the box shows the list's spelling";
    EXPECT_EQ(bed->host->settings().lastchip, "Am28F010");
}

TEST_F(ChipChoice, ReturnPicksTheOneChipLeftInThePopUp)
{
    start("28F010", "28F010");
    type(QStringLiteral("256")); // only 28F256A holds it
    QAbstractItemView* popup = combo->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return); // no row chosen in the pop-up
    QApplication::processEvents();
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F256A"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("28F256A"));
    EXPECT_EQ(bed->host->settings().lastchip, "28F256A");

    type(QStringLiteral("28F0")); // three chips: Return picks none
    QTest::keyClick(combo->completer()->popup(), Qt::Key_Return);
    bed->editor().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F256A"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("28F256A"));
}

TEST_F(ChipChoice, TextThatIsNoPickLeavesTheChipAsItWas)
{
    start("28F010", "28F512");
    bed->editor().SetByte(0, 0x12);
    type(QStringLiteral("zz"));
    bed->editor().setFocus(); // the box loses the focus
    QApplication::processEvents();
    EXPECT_EQ(combo->currentText(), QStringLiteral("28F512"));
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F512"));
    EXPECT_EQ(bed->host->settings().lastchip, "28F512");
    EXPECT_EQ(bed->editor().GetByte(0), 0x12) << "the image stays";
}

TEST_F(ChipChoice, DetectIsADeviceMenuItemWithoutAToolbarButton)
{
    start("28F010", "28F010");
    QAction* detect = frame->action(kIdDeviceDetect);
    ASSERT_NE(detect, nullptr);
    EXPECT_EQ(detect->text(), QStringLiteral("De&tect"));
    QMenu* device = nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (a->text() == QStringLiteral("&Device")) device = a->menu();
    ASSERT_NE(device, nullptr);
    const QList<QAction*> items = device->actions();
    const qsizetype at = items.indexOf(detect);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], frame->action(kIdDeviceReadId));
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) EXPECT_FALSE(bar->actions().contains(detect));
    EXPECT_TRUE(frame->commandEnabled(kIdDeviceDetect));
}

TEST_F(ChipChoice, DetectSelectsTheOneChipWithTheIdentifier)
{
    start("28F010", "28F512"); // the 64 KB row reads the identifier of the 128 KB part
    ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
    EXPECT_TRUE(bed->messages().empty()) << ::testing::PrintToString(bed->messages());
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F010"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("28F010"));
    EXPECT_EQ(bed->host->settings().lastchip, "28F010");
    EXPECT_EQ(bed->host->cb().size, 131072u);
    EXPECT_EQ(frame->paneText(kPaneMessage), QStringLiteral("Detect: ID 00B40089 is the 28F010"));

    // Detecting the chip that is already current keeps the image.
    bed->editor().SetByte(0, 0x12);
    ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
    EXPECT_EQ(bed->editor().GetByte(0), 0x12);
    EXPECT_TRUE(bed->messages().empty());
}

TEST_F(ChipChoice, DetectTellsNoneAndLeavesTheChip)
{
    struct Case {
        const char* socket;
        const char* message;
    };
    const Case cases[] = {
        {"28F020", "No chip of FLASHVPP has ID 00BD0089"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.socket);
        start(c.socket, "28F512");
        bed->editor().SetByte(0, 0x12);
        ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
        EXPECT_EQ(bed->messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("28F512"));
        EXPECT_EQ(bed->host->settings().lastchip, "28F512");
        EXPECT_EQ(bed->editor().GetByte(0), 0x12);
        EXPECT_EQ(frame->paneText(kPaneMessage), QStringLiteral("Detect: ") + QString::fromLatin1(c.message) + QStringLiteral("; the chip stays"));
        frame = nullptr;
        bed.reset();
    }
}

TEST_F(ChipChoice, DetectSelectsTheFirstOfRowsThatProgramTheSame)
{
    start("Am28F010", "28F512"); // Am28F010 and Twin28F010: the same rows under two names
    ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
    EXPECT_TRUE(bed->messages().empty()) << ::testing::PrintToString(bed->messages());
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("Am28F010"));
    EXPECT_EQ(frame->paneText(kPaneMessage),
              QStringLiteral("ID 00A70001: Twin28F010 is the same part as Am28F010 for programming"));
}

TEST_F(ChipChoice, DetectOffersTheChoiceWhenTheMatchesProgramDifferently)
{
    // A third row with the 28F010's identifier and another Vpp.
    const std::string list = std::string(kDetectChipList) + "chip=Slow28F010\nmfr=Test\nsize=128K\nvpp=125\n"
                                                            "id=00B40089\nalguse=1\n";
    start("28F010", "28F512", list);
    QStringList shown;
    quorvel::test::whenModalOpens<gui::CChipChoiceDialog>([&](gui::CChipChoiceDialog& dialog) {
        for (int row = 0; row < dialog.list()->count(); ++row) shown << dialog.list()->item(row)->text();
        EXPECT_EQ(dialog.list()->currentRow(), 0);
        dialog.list()->setCurrentRow(1);
        dialog.accept();
    });
    ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
    EXPECT_EQ(shown, (QStringList{"28F010: Vpp 12.0 V", "Slow28F010: Vpp 12.5 V"}));
    EXPECT_TRUE(bed->messages().empty()) << ::testing::PrintToString(bed->messages());
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("Slow28F010"));
    EXPECT_EQ(bed->host->cb().vpp, 125);
    EXPECT_EQ(frame->paneText(kPaneMessage), QStringLiteral("Detect: ID 00B40089 fits 2 chips; the Slow28F010 chosen"));

    // Cancel: the chip stays as it was.
    quorvel::test::whenModalOpens<gui::CChipChoiceDialog>([](gui::CChipChoiceDialog& dialog) { dialog.reject(); });
    ASSERT_TRUE(frame->runCommand(kIdDeviceDetect));
    EXPECT_EQ(frame->paneText(kPaneChip), QStringLiteral("Slow28F010"));
    EXPECT_EQ(bed->host->settings().lastchip, "Slow28F010");
    EXPECT_EQ(frame->paneText(kPaneMessage), QStringLiteral("Detect: ID 00B40089 fits 2 chips; none chosen, the chip stays"));
}

} // namespace
