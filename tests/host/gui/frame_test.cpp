// The main window: chip and module choice, panes, caption, command enabling,
// keys, results of the device commands, confirmation, Exit and close.
#include "frame_bed.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "case_name.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::FrameBed;
using quorvel::testing::fixtureIni;

namespace {

std::string withLastChip(const std::string& chip) { return fixtureIni("lastchip=" + chip + "\n"); }

void supportAll(FrameBed& bed)
{
    for (int code = 2; code <= 11; ++code) bed.module->supported[code] = 1;
}

TEST(MainFrame, StartsWithTheLastChipBlankImageAndPanes)
{
    FrameBed bed;
    bed.module->emptyval = 0x1A5; // only the low byte fills the image
    gui::CMainFrame& f = bed.open(withLastChip("fix256"));

    // Two chips match "fix256" without regard to case: the later one wins.
    EXPECT_EQ(f.chipCombo()->currentText(), QStringLiteral("fix256"));
    EXPECT_EQ(f.chipCombo()->count(), 3);
    EXPECT_EQ(bed.host->settings().lastchip, "fix256");
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));
    EXPECT_EQ(f.windowTitle(), f.title());
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Ready"));
    EXPECT_EQ(f.paneText(kPaneAddress), QStringLiteral("00000000"));
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("fix256"));
    EXPECT_EQ(f.paneText(kPaneSize), QStringLiteral("size: 1Kx8"));
    EXPECT_EQ(f.paneText(kPaneVcc), QStringLiteral("Vcc:5.0"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:12.0"));
    EXPECT_EQ(f.paneText(kPaneVid), QStringLiteral("Vid:12.0"));

    hexedit::CHexEditBase& e = bed.editor();
    ASSERT_EQ(e.length(), 1024u);
    EXPECT_EQ(bed.host->cb().size, 1024u);
    for (std::uint32_t i = 0; i < e.length(); ++i) ASSERT_EQ(e.GetByte(i), 0xA5) << i;
    EXPECT_EQ(bed.module.commands(), (std::vector<int>{QV_CMD_LOAD, QV_CMD_SELECT}));
    EXPECT_EQ(bed.module->sizeAtCall[1], 1024u);
    EXPECT_TRUE(bed.messages().empty());
}

TEST(MainFrame, WithoutAMatchTheFirstChipIsShownAndLastchipKept)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(withLastChip("27C999"));
    EXPECT_EQ(f.chipCombo()->currentIndex(), 0);
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("FIX256"));
    EXPECT_EQ(f.paneText(kPaneSize), QStringLiteral("size: 32Kx8"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:12.5"));
    EXPECT_EQ(bed.host->settings().lastchip, "27C999");
}

TEST(MainFrame, PickingAChipRebuildsTheImageAndResetsCaptionAndPanes)
{
    FrameBed bed;
    bed.module->emptyval = 0x3C;
    gui::CMainFrame& f = bed.open();
    hexedit::CHexEditBase& e = bed.editor();
    e.SetByte(3, 0x11);
    e.SetMark(3, true, false);
    bed.files.answers = {QString::fromStdString(bed.folder.file("saved.bin"))};
    f.OnFileSaveAs();
    ASSERT_NE(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));

    bed.pickChip(1); // NOVCC: 512 bytes, vcc 0, vpp 0, vid 0
    EXPECT_EQ(bed.host->settings().lastchip, "NOVCC");
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));
    EXPECT_EQ(f.fileName(), QStringLiteral("Untitled.bin"));
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("NOVCC"));
    EXPECT_EQ(f.paneText(kPaneSize), QStringLiteral("size: 512 x8"));
    EXPECT_EQ(f.paneText(kPaneVcc), QStringLiteral("Vcc:5.0"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:0.0"));
    EXPECT_EQ(f.paneText(kPaneVid), QStringLiteral("Vid:0.0"));
    ASSERT_EQ(e.length(), 512u);
    for (std::uint32_t i = 0; i < 512; ++i) {
        ASSERT_EQ(e.GetByte(i), 0x3C);
        ASSERT_FALSE(e.IsMarked(i));
    }
    EXPECT_EQ(bed.module.commands().back(), QV_CMD_SELECT);
    EXPECT_EQ(bed.module->sizeAtCall[bed.module->calls - 1], 512u);
    EXPECT_EQ(bed.host->cb().vcc, 50);
}

TEST(MainFrame, AddressMessageShowsInItsPane)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    emit bed.editor().addressMessage(0x1A2B);
    EXPECT_EQ(f.paneText(kPaneAddress), QStringLiteral("00001A2B"));
}

struct SizeCase {
    const char* what;
    std::uint32_t size;
    std::uint8_t width;
    const char* text;
};

class SizePane : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizePane, Format)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(gui::CMainFrame::formatSize(c.size, c.width), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, SizePane, ::testing::Values(
    SizeCase{"32K of bytes", 32768, 8, "size: 32Kx8"},
    SizeCase{"64K words of 16 bits", 131072, 16, "size: 64Kx16"},
    SizeCase{"512 bytes", 512, 8, "size: 512 x8"},
    SizeCase{"1.5K bytes", 1536, 8, "size: 1Kx8"}), quorvel::test::CaseName());

TEST(MainFrame, FormatVoltage)
{
    EXPECT_EQ(gui::CMainFrame::FormatVoltage(45), QStringLiteral("4.5"));
    EXPECT_EQ(gui::CMainFrame::FormatVoltage(120), QStringLiteral("12.0"));
    EXPECT_EQ(gui::CMainFrame::FormatVoltage(33), QStringLiteral("3.5"));
    EXPECT_EQ(gui::CMainFrame::FormatVoltage(0), QStringLiteral("0.0"));
}

TEST(MainFrame, CommandsFollowTheModulesFlagsAndDisabledKeysDoNothing)
{
    FrameBed bed;
    for (int code : {2, 3, 4}) bed.module->supported[code] = 1;
    gui::CMainFrame& f = bed.open();

    for (int id : {kIdDeviceRead, kIdDeviceCompare, kIdDeviceBlank}) EXPECT_TRUE(f.action(id)->isEnabled()) << id;
    for (int id : {kIdDeviceWrite, kIdDeviceErase, kIdDeviceReadId, kIdDeviceTest, kIdDeviceLock, kIdDeviceUnlock})
        EXPECT_FALSE(f.action(id)->isEnabled()) << id;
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
    for (const host::DeviceCommand& c : host::kDeviceCommands) EXPECT_FALSE(f.action(c.commandId)->isEnabled());
}

struct ResultCase {
    const char* what;
    int commandId, code, result;
    std::uint32_t adr, value;
    std::vector<std::string> messages;
    bool statusReady; // the message pane shows "Ready" afterwards, else it is untouched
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
    f.setStatus("before");

    ASSERT_TRUE(f.runCommand(c.commandId)) << c.what;
    EXPECT_EQ(bed.module.commands().back(), c.code) << c.what;
    EXPECT_EQ(bed.messages(), c.messages) << c.what;
    EXPECT_EQ(f.paneText(kPaneMessage), c.statusReady ? QStringLiteral("Ready") : QStringLiteral("before")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceResults, ::testing::Values(
    ResultCase{"read ok", kIdDeviceRead, 2, 0, 0, 0, {}, true},
    ResultCase{"read error", kIdDeviceRead, 2, 0x102, 0, 0, {"Read error: 102"}, true},
    ResultCase{"write error", kIdDeviceWrite, 5, 0x105, 0x1234, 0x5A, {"Error Write 105\r\nAddress:00001234 byte:5A"}, true},
    ResultCase{"compare: value only", kIdDeviceCompare, 3, 0, 0, 3, {"3 Errors"}, true},
    ResultCase{"compare: result only", kIdDeviceCompare, 3, 5, 0, 0, {"Compare error: 5"}, true},
    ResultCase{"not blank", kIdDeviceBlank, 4, 1, 0x7FF0, 0, {"Chip not blanked at 007FF0"}, true},
    ResultCase{"erase error", kIdDeviceErase, 7, 0x10D, 0, 0, {"Erase error: 10D"}, true},
    ResultCase{"read id even on failure", kIdDeviceReadId, 8, 0x103, 0, 0xC2A5, {"ID: 0000C2A5"}, false},
    ResultCase{"test shows nothing", kIdDeviceTest, 9, 0x103, 0, 0, {}, true},
    ResultCase{"lock error", kIdDeviceLock, 10, 3, 0, 0, {"Lock error: 3"}, false},
    ResultCase{"unlock shows nothing", kIdDeviceUnlock, 11, 0x103, 0, 0, {}, false}), quorvel::test::CaseName());

TEST(MainFrame, WriteAsksFirstWhenConfirmationIsOn)
{
    {
        FrameBed bed;
        supportAll(bed);
        gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=1\n"));
        bed.boxes.answer(QV_IDCANCEL);
        f.runCommand(kIdDeviceWrite);
        EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?"});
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
        f.runCommand(kIdDeviceWrite);
        EXPECT_TRUE(bed.messages().empty());
        EXPECT_EQ(bed.module.commands().back(), QV_CMD_WRITE);
    }
}

TEST(MainFrame, AnEmptyChipListAppliesNoChip)
{
    FrameBed bed;
    supportAll(bed);
    // The module's folder holds the library but no chip list.
    bed.folder.link("mods/fixture_module.so", quorvel::testing::fixturePath("fixture_module.so"));
    const std::string ini = "[modules]\n1=fixture_module\n[main]\nmoduledir=" + bed.folder.file("mods") +
                            "\ndriver=" + quorvel::testing::fixturePath("fixture_driver.so") + "\n";
    gui::CMainFrame& f = bed.open(ini);

    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_EQ(bed.messages()[0].rfind("Check ModuleDirectry in *.ini file (", 0), 0u);
    EXPECT_EQ(f.chipCombo()->count(), 0);
    EXPECT_FALSE(f.chipSelected());
    EXPECT_EQ(bed.module.commands(), std::vector<int>{QV_CMD_LOAD}); // no command 1
    EXPECT_EQ(bed.host->cb().size, 0u);
    EXPECT_EQ(bed.editor().length(), 0u);
    for (const host::DeviceCommand& c : host::kDeviceCommands) EXPECT_FALSE(f.action(c.commandId)->isEnabled());
    EXPECT_FALSE(f.runCommand(kIdDeviceRead));
}

TEST(MainFrame, UnknownLastModuleShowsTheFirstAndRecordsIt)
{
    FrameBed bed;
    const std::string mods = bed.folder.file("mods");
    bed.folder.link("mods/fixture_module.so", quorvel::testing::fixturePath("fixture_module.so"));
    bed.folder.link("mods/alias.so", quorvel::testing::fixturePath("fixture_module.so"));
    bed.folder.link("mods/FIXTURE_MODULE.cfg", quorvel::testing::fixtureDir() + "/FIXTURE_MODULE.cfg");
    bed.folder.link("mods/ALIAS.cfg", quorvel::testing::fixtureDir() + "/FIXTURE_MODULE.cfg");
    const std::string ini = "[modules]\n1=fixture_module\n[main]\nlastmodule=alias\nmoduledir=" + mods +
                            "\ndriver=" + quorvel::testing::fixturePath("fixture_driver.so") + "\n";
    gui::CMainFrame& f = bed.open(ini);
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Warning: last used module not found"});
    EXPECT_EQ(f.moduleCombo()->currentText(), QStringLiteral("FIXTURE_MODULE"));
    EXPECT_EQ(bed.host->settings().lastmodule, "FIXTURE_MODULE");
    EXPECT_EQ(bed.host->boundModule(), "alias"); // the module bound at start-up stays bound
}

TEST(MainFrame, PickingAModuleBindsItAndRefillsTheChips)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
    const int calls = bed.module->calls;
    bed.pickModule(0);
    EXPECT_EQ(bed.host->settings().lastmodule, "FIXTURE_MODULE");
    // Bound again: command 0, then the remembered chip with command 1.
    const std::vector<int> all = bed.module.commands();
    EXPECT_EQ(std::vector<int>(all.begin() + calls, all.end()), (std::vector<int>{QV_CMD_LOAD, QV_CMD_SELECT}));
    EXPECT_EQ(f.chipCombo()->count(), 3);
    EXPECT_EQ(f.chipCombo()->currentText(), QStringLiteral("NOVCC"));
}

TEST(MainFrame, ExitWritesTheSettingsAndTheCloseBoxDoesNot)
{
    {
        FrameBed bed;
        gui::CMainFrame& f = bed.open();
        const std::string before = bed.folder.read("quorvel.ini");
        bed.pickChip(1);
        f.close();
        EXPECT_EQ(bed.folder.read("quorvel.ini"), before);
    }
    {
        FrameBed bed;
        gui::CMainFrame& f = bed.open();
        bed.pickChip(1);
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        FrameBed::settle();
        QTest::keyClick(&f, Qt::Key_X, Qt::AltModifier);
        const std::string after = bed.folder.read("quorvel.ini");
        EXPECT_NE(after.find("lastchip=NOVCC"), std::string::npos) << after;
        EXPECT_NE(after.find("lfFaceName=System"), std::string::npos) << after;
        EXPECT_NE(after.find("port="), std::string::npos) << after;
        EXPECT_FALSE(f.isVisible());
    }
}

TEST(MainFrame, ExitSaysSoWhenTheSettingsCannotBeWritten)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    // The ini file's place is taken by a folder that is not empty: no rename
    // can replace it.
    std::filesystem::remove(bed.folder.file("quorvel.ini"));
    bed.folder.write("quorvel.ini/keep", "x");
    ASSERT_TRUE(f.runCommand(kIdAppExit));
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_NE(bed.messages()[0].find("Can't write the settings"), std::string::npos) << bed.messages()[0];
    EXPECT_EQ(bed.folder.read("quorvel.ini/keep"), "x");
    EXPECT_FALSE(f.isVisible()); // the program still ends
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
    EXPECT_EQ(bed.messages()[0].size(), 4u) << bed.messages()[0]; // "%04X"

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
    EXPECT_EQ(f.action(kIdDeviceWrite)->text(), QStringLiteral("Write\tF6"));
    EXPECT_EQ(f.action(kIdOptionsDevice)->text(), QStringLiteral("Device\taF9"));

    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "Buffer", "Device", "Options", "&Help"}));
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
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Ready"));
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
        if (a->text() == QStringLiteral("Device")) device = a->menu();
    ASSERT_NE(device, nullptr);
    emit device->aboutToShow();
    EXPECT_TRUE(read->isEnabled());
}

} // namespace
