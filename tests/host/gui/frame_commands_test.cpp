// The main window's commands: enabling from the module's flags, keys, the
// device commands' reports, confirmation, routing, toolbar and menus.
#include "frame_bed.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "case_name.h"
#include "quorvel/resources/ids.h"
#include "quorvel/resources/tables.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::FrameBed;
using quorvel::testing::fixtureIni;

namespace {

void supportAll(FrameBed& bed)
{
    for (int code = 2; code <= 11; ++code) bed.module->supported[code] = 1;
}

TEST(MainFrame, CommandsFollowTheModulesFlagsAndDisabledKeysDoNothing)
{
    FrameBed bed;
    for (int code : {2, 3, 4}) bed.module->supported[code] = 1;
    gui::CMainFrame& f = bed.open();

    for (int id : {kIdDeviceRead, kIdDeviceCompare, kIdDeviceBlank}) EXPECT_TRUE(f.action(id)->isEnabled()) << id;
    for (int id : {kIdDeviceWrite, kIdDeviceErase, kIdDeviceReadId, kIdDeviceTest, kIdDeviceLock, kIdDeviceUnlock,
                   kIdDeviceDetect})
        EXPECT_FALSE(f.action(id)->isEnabled()) << id; // Detect goes with Read ID
    // Commands without a handler are greyed.
    for (int id : {kIdFileOpenBlock, kIdFileSaveBlock, kIdEditUndo, kIdEditCut, kIdOptionsSave})
        EXPECT_FALSE(f.action(id)->isEnabled()) << id;
    EXPECT_TRUE(f.action(kIdFileOpen)->isEnabled());
    EXPECT_TRUE(f.action(kIdAppExit)->isEnabled());

    f.activateWindow();
    QApplication::setActiveWindow(&f);
    FrameBed::settle();
    const int before = bed.module->calls;
    QTest::keyClick(&f, Qt::Key_F6); // Write: disabled
    EXPECT_EQ(bed.module->calls, before);
    QTest::keyClick(&f, Qt::Key_F5); // Read
    EXPECT_EQ(bed.module.commands().back(), QV_CMD_READ);
    QTest::keyClick(&f, Qt::Key_F7);
    EXPECT_EQ(bed.module.commands().back(), QV_CMD_COMPARE);

    EXPECT_FALSE(f.runCommand(kIdDeviceWrite));
    EXPECT_NE(bed.module.commands().back(), QV_CMD_WRITE);
}

TEST(MainFrame, AModuleWithoutFlagsHasEveryDeviceCommandGreyed)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    for (const host::DeviceCommand& c : host::kDeviceCommands) EXPECT_FALSE(f.action(deviceCommandId(c.code))->isEnabled());
    EXPECT_FALSE(f.action(kIdDeviceDetect)->isEnabled());
}

TEST(MainFrame, EachDeviceCommandHasAMenuItemNamedAsTheCoreNamesIt)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    for (const host::DeviceCommand& c : host::kDeviceCommands) {
        const QAction* action = f.action(deviceCommandId(c.code));
        ASSERT_NE(action, nullptr) << c.name;
        // The menu text is the name with its mnemonic, then the key after a tab where it has one.
        EXPECT_EQ(action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')).toStdString(), c.name);
    }
    EXPECT_EQ(deviceCommandId(QV_CMD_SELECT), 0);
}

TEST(MainFrame, DetectTellsAFailedReadIdAndAnIdentifierNoChipHas)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_READ_ID] = 1;
    bed.module->value[QV_CMD_READ_ID] = 0x00B40089;
    gui::CMainFrame& f = bed.open();
    ASSERT_TRUE(f.runCommand(kIdDeviceDetect));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"No chip of FIXTURE_MODULE has ID 00B40089"});
    bed.module->results[QV_CMD_READ_ID] = 0x102;
    ASSERT_TRUE(f.runCommand(kIdDeviceDetect));
    EXPECT_EQ(bed.messages().back(), "Detect error: 102");
    EXPECT_EQ(bed.module.commands().back(), QV_CMD_READ_ID);
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Detect failed: error 102"));
}

struct ResultCase {
    const char* what;
    int commandId, code, result;
    std::uint32_t adr, value;
    std::vector<std::string> messages;
    const char* status; // the message pane afterwards: how the command ended
};

class DeviceResults : public ::testing::TestWithParam<ResultCase> {};

TEST_P(DeviceResults, AreReportedAsTheTableSays)
{
    const ResultCase& c = GetParam();
    FrameBed bed;
    supportAll(bed);
    bed.module->results[c.code] = c.result;
    bed.module->adr[c.code] = c.adr;
    bed.module->value[c.code] = c.value;
    gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=0\n"));
    // A byte to program: the fixture's chip reads blank, so Write's check lets it go on.
    bed.editor().SetByte(0, 0x00);
    f.setStatus("before");

    ASSERT_TRUE(f.runCommand(c.commandId)) << c.what;
    EXPECT_EQ(bed.module.commands().back(), c.code) << c.what;
    EXPECT_EQ(bed.messages(), c.messages) << c.what;
    EXPECT_EQ(f.paneText(kPaneMessage), QString::fromLatin1(c.status))
        << c.what << ": " << f.paneText(kPaneMessage).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceResults, ::testing::Values(
    ResultCase{"read ok", kIdDeviceRead, 2, 0, 0, 0, {}, "Read done: 32768 bytes in 0.0 s"},
    ResultCase{"read error", kIdDeviceRead, 2, 0x102, 0, 0,
               {"Read error: 102\r\nerror 102: no chip is chosen; choose the chip in the chip list"},
               "Read failed: error 102"},
    ResultCase{"write ok", kIdDeviceWrite, 5, 0, 0, 0, {}, "Write done: 32768 bytes in 0.0 s, 32,767 of them held already"},
    ResultCase{"write error", kIdDeviceWrite, 5, 0x105, 0x1234, 0x5A,
               {"Error Write 105\r\nAddress:00001234 byte:5A\r\nat 00001234 the chip holds 5A where FF is expected: a "
                "bit cannot be programmed from 0 to 1: the chip is not blank, or it is worn; erase it first, or use a "
                "blank chip"},
               "Write failed: error 105 at 00001234"},
    ResultCase{"compare ok", kIdDeviceCompare, 3, 0, 0, 0, {}, "Compare done: 32768 bytes in 0.0 s"},
    ResultCase{"compare: value only", kIdDeviceCompare, 3, 0, 0, 3, {"3 Errors"}, "Compare failed: 3 differences"},
    ResultCase{"compare: result only", kIdDeviceCompare, 3, 5, 0, 0, {"Compare error: 5"}, "Compare failed: error 5"},
    ResultCase{"not blank", kIdDeviceBlank, 4, 1, 0x7FF0, 0x3C,
               {"Chip not blanked at 007FF0\r\nat 007FF0 the chip holds 3C where a blank chip holds FF: erase it first, "
                "or use a blank chip"},
               "Blank check failed: not blank at 007FF0"},
    ResultCase{"erase ok", kIdDeviceErase, 7, 0, 0, 0, {}, "Erase done: 32768 bytes in 0.0 s"},
    ResultCase{"erase error", kIdDeviceErase, 7, 0x10D, 0xFFFFFFFF, 0,
               {"Erase error: 10D\r\nerror 10D: the chip did not come out blank; it may be worn or protected; try another chip"}, "Erase failed: error 10D"},
    ResultCase{"erase error at", kIdDeviceErase, 7, 0x10D, 0x1234, 0,
               {"Erase error: 10D\r\nNot erased at 001234\r\nerror 10D: the chip did not come out blank; it may be worn or protected; try another chip"}, "Erase failed: error 10D at 001234"},
    ResultCase{"read id", kIdDeviceReadId, 8, 0, 0, 0x1F51, {"ID: 00001F51"}, "Read ID: 00001F51"},
    ResultCase{"read id even on failure", kIdDeviceReadId, 8, 0x103, 0, 0xC2A5, {"ID: 0000C2A5"},
               "Read ID failed: error 103"},
    // The pull-ups of an empty socket: no identifier, a failure.
    ResultCase{"read id of an empty socket", kIdDeviceReadId, 8, 0, 0, 0x00FF00FF,
               {"ID: 00FF00FF\r\nNo chip answers in the socket: the ID reads 00FF00FF (the socket is empty, or it "
                "holds another part than FIX256)"},
               "Read ID failed: no chip answers (00FF00FF)"},
    ResultCase{"read id of all ones", kIdDeviceReadId, 8, 0, 0, 0xFFFFFFFF,
               {"ID: FFFFFFFF\r\nNo chip answers in the socket: the ID reads FFFFFFFF (the socket is empty, or it "
                "holds another part than FIX256)"},
               "Read ID failed: no chip answers (FFFFFFFF)"},
    ResultCase{"test shows no box", kIdDeviceTest, 9, 0x103, 0, 0, {}, "Test failed: error 103"},
    ResultCase{"test ok", kIdDeviceTest, 9, 0, 0, 0, {}, "Test done in 0.0 s"},
    ResultCase{"lock error", kIdDeviceLock, 10, 3, 0, 0, {"Lock error: 3"}, "Lock failed: error 3"},
    ResultCase{"lock ok", kIdDeviceLock, 10, 0, 0, 0, {}, "Lock done in 0.0 s"},
    ResultCase{"unlock shows no box", kIdDeviceUnlock, 11, 0x103, 0, 0, {}, "Unlock failed: error 103"}),
    quorvel::test::CaseName());

// A Write cancelled with Esc at 25% ends as a cancel, not as "Ready" or
// done; the time the module took is in the done text.
TEST(MainFrame, TheStatusBarSaysHowACommandEnded)
{
    FrameBed bed;
    supportAll(bed);
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_WRITE;
    s.script[0] = {kCallProgress, 32768, QV_PROGRESS_START, nullptr, 0, nullptr};
    s.script[1] = {kCallProgress, 8192, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[2] = {kCallDelay, 1500000, 0, nullptr, 0, nullptr};
    s.script[3] = {kCallProgress, 0, QV_PROGRESS_END, nullptr, 0, nullptr};
    s.scriptLength = 4;
    gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=0\n"));
    bed.editor().SetByte(0, 0x00);  // a byte to program after the check

    QCoreApplication::postEvent(&f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(s.script[1].result, 1); // the step saw the Esc
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write cancelled at 25%"))
        << f.paneText(kPaneMessage).toStdString();
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());

    // The same command again, not cancelled: done, with its bytes and time.
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(s.script[1].result, 0);
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write done: 32768 bytes in 1.5 s, 32,767 of them held already"))
        << f.paneText(kPaneMessage).toStdString();
}

TEST(MainFrame, WriteAsksFirstWhenConfirmationIsOn)
{
    {
        FrameBed bed;
        supportAll(bed);
        gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=1\n"));
        bed.editor().SetByte(0, 0x00);
        bed.boxes.answer(QV_IDCANCEL);
        f.runCommand(kIdDeviceWrite);
        EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?\r\nWrite the image to the FIX256"});
        EXPECT_EQ(bed.boxes.shown().at(0).flags & 0x0F, unsigned(QV_MB_OKCANCEL));
        EXPECT_NE(bed.module.commands().back(), QV_CMD_WRITE);

        bed.boxes.answer(QV_IDOK);
        f.runCommand(kIdDeviceWrite);
        EXPECT_EQ(bed.module.commands().back(), QV_CMD_WRITE);
    }
    {
        FrameBed bed;
        supportAll(bed);
        gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=0\n"));
        bed.editor().SetByte(0, 0x00);
        f.runCommand(kIdDeviceWrite);
        EXPECT_TRUE(bed.messages().empty());
        EXPECT_EQ(bed.module.commands().back(), QV_CMD_WRITE);
    }
}

} // namespace

namespace {

TEST(MainFrame, BufferAndOptionCommandsReachTheirHandlers)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // FIX256: 32768 bytes of 0xFF
    hexedit::CHexEditBase& e = bed.editor();
    e.SetByte(0, 0x12);
    e.SetByte(1, 0x34);
    for (int id : {kIdBufferFill, kIdBufferXor, kIdBufferSwap, kIdBufferChecksum, kIdBufferCrc32, kIdBufferMd5,
                   kIdOptionsGeneral, kIdOptionsDevice, kIdOptionsAdvanced, kIdSettings, kIdAppAbout})
        EXPECT_TRUE(f.action(id)->isEnabled()) << id;

    ASSERT_TRUE(f.runCommand(kIdBufferSwap));
    EXPECT_EQ(e.GetByte(0), 0x34);
    EXPECT_EQ(e.GetByte(1), 0x12);

    ASSERT_TRUE(f.runCommand(kIdBufferChecksum));
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_EQ(bed.messages()[0].size(), 45u) << bed.messages()[0]; // named, then "%04X"
    EXPECT_TRUE(bed.messages()[0].starts_with("Check sum (the bytes added up, 16 bits): ")) << bed.messages()[0];

    ASSERT_TRUE(f.runCommand(kIdOptionsAdvanced)); // the fixture publishes no options
    EXPECT_EQ(bed.messages().back(), "No Advanced Options");
}

TEST(MainFrame, EditorCommandsGoToTheEditorFirst)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    EXPECT_TRUE(f.commandEnabled(hexedit::CHexEditBase::kCmdSelectAll));
    ASSERT_TRUE(f.runCommand(hexedit::CHexEditBase::kCmdSelectAll));
    EXPECT_EQ(bed.editor().selectionStart(), 0u);
    EXPECT_EQ(bed.editor().selectionEnd(), 32767u);
}

TEST(MainFrame, F2SavesAsAndTheViewCommandsToggleTheBars)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    FrameBed::settle();
    QTest::keyClick(&f, Qt::Key_F2); // no answer: the dialog is cancelled
    EXPECT_EQ(bed.files.offered, QStringList{QStringLiteral("Untitled.bin")});

    QAction* toolbar = f.action(kIdViewToolbar);
    QAction* status = f.action(kIdViewStatusBar);
    EXPECT_TRUE(toolbar->isChecked());
    EXPECT_TRUE(status->isChecked());
    f.runCommand(kIdViewToolbar);
    f.runCommand(kIdViewStatusBar);
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_FALSE(status->isChecked());
    EXPECT_TRUE(f.findChild<QToolBar*>(QString::number(kToolBarId))->isHidden());
    EXPECT_FALSE(f.findChild<QToolBar*>(QString::number(kDialogBarId))->isHidden()); // the lists stay
    EXPECT_TRUE(f.statusBar()->isHidden());
    f.runCommand(kIdViewStatusBar);
    EXPECT_FALSE(f.statusBar()->isHidden());
}

} // namespace

namespace {

TEST(MainFrame, ToolbarButtonsMenusAndPromptsFollowTheTables)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    auto* toolbar = f.findChild<QToolBar*>(QString::number(kToolBarId));
    ASSERT_NE(toolbar, nullptr);
    std::vector<int> ids;
    for (QAction* a : toolbar->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    const std::vector<int> expected{kIdFileOpen, kIdFileSaveAs, 0, kIdEditCopy, kIdEditPaste, 0, kIdSettings,
                                    kIdAppAbout, 0, kIdDeviceRead, kIdDeviceWrite, kIdDeviceCompare, kIdDeviceBlank, 0,
                                    kIdDeviceErase, kIdDeviceReadId, kIdDeviceTest, kIdDeviceLock, kIdDeviceUnlock};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(f.action(kIdDeviceBlank)->statusTip(), QStringLiteral("Blank Check"));
    EXPECT_EQ(f.action(kIdDeviceBlank)->toolTip(), QStringLiteral("BlankCheck"));
    EXPECT_EQ(f.action(kIdSettings)->statusTip(), QStringLiteral("Change settings"));
    EXPECT_EQ(f.action(kIdDeviceWrite)->text(), QStringLiteral("&Write\tF6"));
    EXPECT_EQ(f.action(kIdOptionsDevice)->text(), QStringLiteral("&Device\tAlt+F9"));

    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Buffer", "&Device", "&Options", "&Help"}));
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("1002")), f.moduleCombo());
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("1003")), f.chipCombo());
    EXPECT_EQ(f.windowIcon().isNull(), false);
}

// Records the message pane's text whenever a box appears.
class PaneAtMessage final : public platform::ScriptedMessageBoxes {
public:
    explicit PaneAtMessage(gui::CMainFrame& frame) : m_frame(frame) {}
    int show(std::string_view text, unsigned flags) override
    {
        panes.push_back(m_frame.paneText(kPaneMessage).toStdString());
        return ScriptedMessageBoxes::show(text, flags);
    }
    std::vector<std::string> panes;

private:
    gui::CMainFrame& m_frame;
};

TEST(MainFrame, TheStatusTextShowsWhileTheModuleRuns)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_BLANK] = 1;
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_BLANK;
    s.script[0] = {kCallMessage, QV_MB_OK, 0, "inside", 0, nullptr};
    s.scriptLength = 1;
    gui::CMainFrame& f = bed.open();
    PaneAtMessage boxes(f);
    platform::ScopedMessageBoxService scoped(&boxes);
    ASSERT_TRUE(f.runCommand(kIdDeviceBlank));
    EXPECT_EQ(boxes.panes, std::vector<std::string>{"Blank Checking ..."});
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Blank check done: 32768 bytes in 0.0 s"));
}

} // namespace

namespace {

TEST(MainFrame, CommandStatesAreAskedAgainBeforeAMenuOpens)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    QAction* read = f.action(kIdDeviceRead);
    EXPECT_FALSE(read->isEnabled());
    bed.host->cb().supported[QV_CMD_READ] = 1; // as a module would after command 0
    QMenu* device = nullptr;
    for (QAction* a : f.menuBar()->actions())
        if (a->text() == QStringLiteral("&Device")) device = a->menu();
    ASSERT_NE(device, nullptr);
    emit device->aboutToShow();
    EXPECT_TRUE(read->isEnabled());
}

} // namespace

namespace {

struct DialogCase {
    const char* what;
    int commandId;
    const char* caption;
};

class DialogCommands : public ::testing::TestWithParam<DialogCase> {};

// The person closes each dialog with Cancel as soon as it is up; nothing changes.
TEST_P(DialogCommands, OpenTheirDialogAndCancelChangesNothing)
{
    const DialogCase& c = GetParam();
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    const ControlBlock before = bed.host->cb();
    QString seen;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = dialog->windowTitle();
            dialog->reject();
        }
    });
    ASSERT_TRUE(f.runCommand(c.commandId)) << c.what;
    EXPECT_EQ(seen, QString::fromLatin1(c.caption)) << c.what;
    EXPECT_EQ(bed.host->cb().vcc, before.vcc);
    EXPECT_EQ(bed.host->cb().forcewr, before.forcewr);
    EXPECT_EQ(bed.editor().GetByte(0), 0xFF);
    EXPECT_TRUE(f.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Table, DialogCommands, ::testing::Values(
    DialogCase{"general options", kIdOptionsGeneral, "General Options"},
    DialogCase{"device options", kIdOptionsDevice, "Device options"},
    DialogCase{"fill", kIdBufferFill, "Buffer"},
    DialogCase{"settings", kIdSettings, "Settings"},
    DialogCase{"about", kIdAppAbout, "About Quorvel"}), quorvel::test::CaseName());

} // namespace

namespace {

// Two menu items of one id would run one handler for both.
TEST(MainFrame, EveryMenuItemHasAnIdOfItsOwn)
{
    std::map<int, std::string> seen;
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Item) continue;
        const auto [at, inserted] = seen.emplace(e.id, e.text);
        EXPECT_TRUE(inserted) << e.text << " has the id of " << at->second;
    }
}

} // namespace
