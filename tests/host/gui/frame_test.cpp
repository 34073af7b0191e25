// The main window: chip and module choice, panes, caption, the empty chip
// list, the module list, Exit and the close box.
#include "frame_bed.h"

#include <QAction>
#include <QLabel>

#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "case_name.h"
#include "quorvel/hexedit/hex_layout.h"
#include "quorvel/hexedit/qt_convert.h"
#include "scoped_app_font.h"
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
    gui::CMainFrame& f = bed.open(withLastChip("fix1k"));

    // The last chip is found without regard to case.
    EXPECT_EQ(f.chipCombo()->currentText(), QStringLiteral("Fix1K"));
    EXPECT_EQ(f.chipCombo()->count(), 3);
    EXPECT_EQ(bed.host->settings().lastchip, "fix1k");
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));
    EXPECT_EQ(f.windowTitle(), f.title());
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Ready"));
    EXPECT_EQ(f.paneText(kPaneAddress), QStringLiteral("00000000"));
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("Fix1K"));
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
    const QString untitled = f.title();
    ASSERT_EQ(untitled, QStringLiteral("Quorvel 0.38 - Untitled.bin"));

    bed.pickChip(1); // NOVCC: 512 bytes, vcc 0, vpp 0, vid 0; an image of no file and no edit
    EXPECT_EQ(bed.host->settings().lastchip, "NOVCC");
    EXPECT_EQ(f.title(), untitled);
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

TEST(MainFrame, FocusGivenToTheFrameGoesToTheEditor)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    f.moduleCombo()->setFocus();
    FrameBed::settle();
    f.setFocus();
    FrameBed::settle();
    EXPECT_TRUE(bed.editor().hasFocus());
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
    EXPECT_EQ(gui::CMainFrame::FormatSize(c.size, c.width), QString::fromLatin1(c.text));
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
    for (const host::DeviceCommand& c : host::kDeviceCommands) EXPECT_FALSE(f.action(deviceCommandId(c.code))->isEnabled());
    EXPECT_FALSE(f.runCommand(kIdDeviceRead));
    // The panes no chip has written to keep their first texts.
    EXPECT_EQ(f.paneText(kPaneAddress), QStringLiteral("00000000"));
    EXPECT_EQ(f.paneText(kPaneVcc), QStringLiteral("Vcc:0000"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:0000"));
    EXPECT_EQ(f.paneText(kPaneVid), QStringLiteral("Vid:0000"));
}


TEST(MainFrame, AtItsMinimumWidthThePanesSitSideBySide)
{
    for (const QFont& font : {QApplication::font(), quorvel::test::largeAppFont()}) {
        quorvel::test::ScopedAppFont scoped(font);
        FrameBed bed;
        gui::CMainFrame& f = bed.open();
        f.resize(1, f.height());
        FrameBed::settle();
        QStatusBar* bar = f.statusBar();
        std::vector<QLabel*> panes;
        for (int id : {kPaneMessage, kPaneAddress, kPaneChip, kPaneSize, kPaneVcc, kPaneVpp, kPaneVid})
            panes.push_back(bar->findChild<QLabel*>(QStringLiteral("pane%1").arg(id)));
        for (size_t i = 0; i < panes.size(); ++i) {
            ASSERT_NE(panes[i], nullptr);
            const QRect r = panes[i]->geometry();
            EXPECT_TRUE(bar->rect().contains(r)) << panes[i]->text().toStdString() << " at " << font.pointSizeF();
            EXPECT_LE(panes[i]->fontMetrics().horizontalAdvance(panes[i]->text()), panes[i]->contentsRect().width())
                << panes[i]->text().toStdString() << " at " << font.pointSizeF();
            if (i > 0) {
                EXPECT_LT(panes[i - 1]->geometry().right(), r.left())
                    << panes[i - 1]->text().toStdString() << " runs into " << panes[i]->text().toStdString() << " at "
                    << font.pointSizeF();
            }
        }
    }
}

TEST(MainFrame, AFailedModuleBindLeavesNoVoltagesOfTheOldChip)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open("[modules]\n1=fixture_module\n2=missing\n[main]\nmoduledir=" +
                                  quorvel::testing::fixtureDir() + "\ndriver=" +
                                  quorvel::testing::fixturePath("fixture_driver.so") + "\n");
    const QString vpp = f.paneText(kPaneVpp);
    ASSERT_NE(vpp, QStringLiteral("Vpp:0000"));
    bed.pickModule(1);
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("Chip: none"));
    EXPECT_EQ(f.paneText(kPaneSize), QStringLiteral("size: 0"));
    // No chip, no voltages: the panes show their first texts again.
    EXPECT_EQ(f.paneText(kPaneVcc), QStringLiteral("Vcc:0000"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:0000"));
    EXPECT_EQ(f.paneText(kPaneVid), QStringLiteral("Vid:0000"));
    bed.pickModule(0);
    EXPECT_EQ(f.paneText(kPaneVpp), vpp);
}

TEST(MainFrame, ColoursAndFontComeFromTheSettings)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(fixtureIni("hexcol=65280\nhlcol=255\n[font]\nlfHeight=-20\nlfFaceName=DejaVu Sans Mono\n"));
    hexedit::CHexEditBase& e = *f.editor();
    EXPECT_EQ(e.hexTextColour(), 0x00FF00u);
    EXPECT_EQ(e.markTextColour(), 0x0000FFu);
    EXPECT_EQ(e.GetEditorFont().pixelSize(), 20);
    EXPECT_EQ(e.GetEditorFont().family(), QStringLiteral("DejaVu Sans Mono"));
    // The editor is set up as the frame wants it: address, ASCII, fitted rows.
    EXPECT_GT(e.layout().addrWidth, 0);
    EXPECT_GT(e.layout().asciiWidth, 0);
    EXPECT_EQ(e.layout().addrWidth, 6 * e.layout().charWidth + hexedit::columnGap(e.layout().charWidth));
    EXPECT_EQ(e.objectName(), QStringLiteral("59648"));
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
    const std::string mods = bed.folder.file("mods");
    bed.folder.link("mods/fixture_module.so", quorvel::testing::fixturePath("fixture_module.so"));
    bed.folder.link("mods/alias.so", quorvel::testing::fixturePath("fixture_module.so"));
    bed.folder.link("mods/FIXTURE_MODULE.cfg", quorvel::testing::fixtureDir() + "/FIXTURE_MODULE.cfg");
    bed.folder.link("mods/ALIAS.cfg", quorvel::testing::fixtureDir() + "/FIXTURE_MODULE.cfg");
    gui::CMainFrame& f = bed.open("[modules]\n1=fixture_module\n2=alias\n[main]\nlastchip=NOVCC\nmoduledir=" + mods +
                                  "\ndriver=" + quorvel::testing::fixturePath("fixture_driver.so") + "\n");
    const int calls = bed.module->calls;
    bed.pickModule(1);
    EXPECT_EQ(bed.host->settings().lastmodule, "ALIAS");
    EXPECT_EQ(bed.host->boundModule(), "ALIAS");
    // Bound again: command 0, then the remembered chip with command 1.
    const std::vector<int> all = bed.module.commands();
    EXPECT_EQ(std::vector<int>(all.begin() + calls, all.end()), (std::vector<int>{QV_CMD_LOAD, QV_CMD_SELECT}));
    EXPECT_EQ(f.chipCombo()->count(), 3);
    EXPECT_EQ(f.chipCombo()->currentText(), QStringLiteral("NOVCC"));
}

TEST(MainFrame, AModuleThatCannotBeBoundLeavesNoChipToChoose)
{
    FrameBed bed;
    supportAll(bed);
    gui::CMainFrame& f = bed.open("[modules]\n1=fixture_module\n2=missing\n[main]\nmoduledir=" +
                                  quorvel::testing::fixtureDir() + "\ndriver=" +
                                  quorvel::testing::fixturePath("fixture_driver.so") + "\n");
    ASSERT_TRUE(f.chipSelected());
    bed.boxes.clear();
    bed.pickModule(1);
    const std::vector<std::string> shown = quorvel::testing::firstLines(bed.messages());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Can't load module: MISSING"), shown.end())
        << ::testing::PrintToString(bed.messages());
    EXPECT_EQ(f.chipCombo()->count(), 0);
    EXPECT_FALSE(f.chipSelected());
    EXPECT_EQ(bed.editor().length(), 0u);
    for (const host::DeviceCommand& c : host::kDeviceCommands) EXPECT_FALSE(f.action(deviceCommandId(c.code))->isEnabled());

    bed.pickModule(0); // a working module again
    EXPECT_TRUE(f.chipSelected());
    EXPECT_EQ(bed.editor().length(), 32768u);
    EXPECT_TRUE(f.action(resources::kIdDeviceRead)->isEnabled());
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

TEST(MainFrame, ChoosingTheChipOrModuleAlreadySelectedKeepsTheImage)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
    ASSERT_EQ(f.chipCombo()->currentText(), QStringLiteral("NOVCC"));
    bed.editor().SetByte(5, 0x12);
    bed.editor().SetMark(7, true, false);
    const std::size_t calls = bed.module.commands().size();
    const std::string lastchip = bed.host->settings().lastchip;

    bed.pickChip(f.chipCombo()->currentIndex());
    bed.pickModule(f.moduleCombo()->currentIndex());

    EXPECT_EQ(bed.editor().length(), 512u);
    EXPECT_EQ(bed.editor().GetByte(5), 0x12);
    EXPECT_TRUE(bed.editor().IsMarked(7));
    EXPECT_EQ(bed.module.commands().size(), calls); // neither command 0 nor command 1 again
    EXPECT_EQ(bed.host->settings().lastchip, lastchip);
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());

    f.setStatus("Read done: 512 bytes in 0.1 s");
    bed.pickChip(0); // another chip still starts a blank image
    EXPECT_EQ(bed.editor().length(), 32768u);
    EXPECT_EQ(bed.editor().GetByte(5), 0xFF);
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Ready")); // the outcome was the other chip's
}

// A second module whose library is there but whose chip list is not: it
// offers no chip, and nothing of the first module's list stays.
TEST(MainFrame, AModuleWithoutAChipListShowsNoChipAndGreysItsCommands)
{
    FrameBed bed;
    supportAll(bed);
    const std::string modules = bed.folder.file("modules");
    bed.folder.link("modules/fixture_module.so", quorvel::testing::fixturePath("fixture_module.so"));
    bed.folder.link("modules/FIXTURE_MODULE.cfg", quorvel::testing::fixturePath("FIXTURE_MODULE.cfg"));
    bed.folder.link("modules/BARE.so", quorvel::testing::fixturePath("fixture_module.so"));
    gui::CMainFrame& f = bed.open("[modules]\n1=fixture_module\n2=bare\n[main]\nmoduledir=" + modules +
                                  "\ndriver=" + quorvel::testing::fixturePath("fixture_driver.so") + "\n");
    ASSERT_TRUE(f.chipSelected());
    ASSERT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:12.5"));
    bed.boxes.clear();

    bed.pickModule(1);
    EXPECT_TRUE(bed.host->moduleBound());
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Check ModuleDirectry in *.ini file (" + modules + ")"});
    EXPECT_EQ(f.chipCombo()->count(), 0);
    EXPECT_FALSE(f.chipSelected());
    EXPECT_EQ(bed.host->chips().chipCount(), 0u);
    EXPECT_EQ(bed.host->chips().algDefCount(), 0u);
    EXPECT_EQ(bed.editor().length(), 0u);
    EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("Chip: none"));
    EXPECT_EQ(f.paneText(kPaneVcc), QStringLiteral("Vcc:0000"));
    EXPECT_EQ(f.paneText(kPaneVpp), QStringLiteral("Vpp:0000"));
    EXPECT_EQ(f.paneText(kPaneVid), QStringLiteral("Vid:0000"));
    for (const host::DeviceCommand& c : host::kDeviceCommands) {
        EXPECT_FALSE(f.action(deviceCommandId(c.code))->isEnabled()) << c.code;
        EXPECT_FALSE(f.runCommand(deviceCommandId(c.code))) << c.code;
    }

    bed.pickModule(0);
    EXPECT_TRUE(f.chipSelected());
    EXPECT_EQ(f.chipCombo()->count(), 3);
    EXPECT_TRUE(f.action(kIdDeviceRead)->isEnabled());
}

// With the ini's default colours (black hex text) a marked byte can be seen.
TEST(MainFrame, MarkedBytesStandOutWithTheDefaultColours)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    f.resize(734, 550);
    FrameBed::settle();
    hexedit::CHexEditBase& e = bed.editor();
    std::vector<std::uint8_t> bytes(e.length(), 0x88);
    e.SetData(bytes.data(), std::uint32_t(bytes.size()), true);
    e.SetMark(3, true, true);
    FrameBed::settle();
    const QImage img = e.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const hexedit::HexLayout& l = e.layout();
    auto cell = [&](std::uint32_t column) {
        return QRect(QPoint(hexedit::hexColumnX(l, column), l.dataRect.top) * img.devicePixelRatio(),
                     QSize(2 * l.charWidth, l.lineHeight) * img.devicePixelRatio());
    };
    // Pixels near a colour: glyph edges are blended with the background.
    auto near = [&](const QRect& r, const QColor& c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                n += std::abs(p.red() - c.red()) <= 60 && std::abs(p.green() - c.green()) <= 60 &&
                     std::abs(p.blue() - c.blue()) <= 60;
            }
        return n;
    };
    const QColor marked = hexedit::colorFromRef(bed.host->settings().highlightColour);
    const QColor text = hexedit::colorFromRef(bed.host->settings().hexColour);
    ASSERT_NE(marked, text);
    EXPECT_GT(near(cell(3), marked), 4) << "the marked byte shows the highlight";
    EXPECT_EQ(near(cell(3), text), 0);
    EXPECT_GT(near(cell(2), text), 4);
    EXPECT_EQ(near(cell(2), marked), 0);
}

// The person at the question "Can't write the settings": frees the ini
// file's place before answering when asked to.
class ExitAnswers final : public platform::MessageBoxService {
public:
    ExitAnswers(FrameBed& bed, std::vector<int> answers, bool freeBeforeLast)
        : m_bed(bed), m_answers(std::move(answers)), m_free(freeBeforeLast) {}
    int show(std::string_view text, unsigned flags) override
    {
        shown.push_back({std::string(text), flags});
        if (m_answers.empty()) return QV_IDCANCEL;
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        if (m_answers.empty() && m_free) std::filesystem::remove_all(m_bed.folder.file("quorvel.ini"));
        return answer;
    }
    std::vector<platform::ScriptedMessageBoxes::Shown> shown;

private:
    FrameBed& m_bed;
    std::vector<int> m_answers;
    bool m_free;
};

TEST(MainFrame, ExitAsksWhenTheSettingsCannotBeWritten)
{
    const struct {
        const char* what;
        std::vector<int> answers;
        bool freeBeforeLast;
        bool saved;
        bool closed;
    } cases[] = {
        {"try again after the place was freed", {QV_IDTRYAGAIN}, true, true, true},
        {"try again while it still fails, then stay", {QV_IDTRYAGAIN, QV_IDCANCEL}, false, false, false},
        {"stay", {QV_IDCANCEL}, false, false, false},
        {"leave without saving", {QV_IDCONTINUE}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameBed bed;
        gui::CMainFrame& f = bed.open();
        bed.pickChip(1);
        // The ini file's place is taken by a folder that is not empty: no
        // rename can replace it.
        std::filesystem::remove(bed.folder.file("quorvel.ini"));
        bed.folder.write("quorvel.ini/keep", "x");
        ExitAnswers person(bed, c.answers, c.freeBeforeLast);
        platform::ScopedMessageBoxService asking(&person);
        ASSERT_TRUE(f.runCommand(kIdAppExit));
        ASSERT_EQ(person.shown.size(), c.answers.size());
        for (const auto& box : person.shown) {
            EXPECT_EQ(box.text, bed.host->exitSaveQuestion());
            EXPECT_EQ(box.flags, unsigned(QV_MB_CANCELTRYCONTINUE | QV_MB_ICONWARNING));
        }
        EXPECT_NE(person.shown[0].text.find("Can't write the settings to " + bed.folder.file("quorvel.ini")),
                  std::string::npos);
        if (c.saved) {
            EXPECT_NE(bed.folder.read("quorvel.ini").find("lastchip=NOVCC"), std::string::npos);
        } else {
            EXPECT_EQ(bed.folder.read("quorvel.ini/keep"), "x");
        }
        EXPECT_EQ(f.isVisible(), !c.closed);
        if (!c.closed) { // the session's settings are still there: a later Exit stores them
            std::filesystem::remove_all(bed.folder.file("quorvel.ini"));
            ASSERT_TRUE(f.runCommand(kIdAppExit));
            EXPECT_NE(bed.folder.read("quorvel.ini").find("lastchip=NOVCC"), std::string::npos);
            EXPECT_FALSE(f.isVisible());
        }
    }
}

TEST(MainFrame, ExitStoresTheLastModuleThatWasBound)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open("[modules]\n1=fixture_module\n2=missing\n[main]\nmoduledir=" +
                                  quorvel::testing::fixtureDir() + "\ndriver=" +
                                  quorvel::testing::fixturePath("fixture_driver.so") + "\n");
    bed.pickModule(1);
    ASSERT_FALSE(bed.host->moduleBound());
    ASSERT_TRUE(f.runCommand(kIdAppExit));
    const std::string ini = bed.folder.read("quorvel.ini");
    EXPECT_NE(ini.find("lastmodule=FIXTURE_MODULE"), std::string::npos) << ini;
    bed.frame.reset();
    bed.boxes.clear();
    EXPECT_EQ(bed.makeHost(ini).startup(), host::kStartupOk) << ::testing::PrintToString(bed.messages());
}

} // namespace
