// The hex view stays put: resizing the window, another font, the overview
// strip and another count of bytes a row keep the top address and the caret
// in view; the View menu's bytes per row are kept in the settings file.
#include "frame_bed.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::FrameBed;

namespace {

std::uint32_t topAddress(const hexedit::CHexEditBase& e) { return e.layout().topRow * e.layout().rowBytes; }
bool caretInView(const hexedit::CHexEditBase& e)
{
    const std::uint32_t top = topAddress(e);
    return e.caret() >= top && e.caret() < top + std::uint32_t(e.layout().fullRows) * e.layout().rowBytes;
}

// A window scrolled down by PageDown as a user does, the caret in view.
struct ScrolledFrame {
    FrameBed bed;
    gui::CMainFrame* f = nullptr;
    explicit ScrolledFrame(const std::string& ini = quorvel::testing::fixtureIni())
    {
        f = &bed.open(ini);
        f->resize(900, 600);
        FrameBed::settle();
        bed.editor().setFocus();
        for (int i = 0; i < 10; ++i) QTest::keyClick(&bed.editor(), Qt::Key_PageDown);
        FrameBed::settle();
    }
};

TEST(HexView, TheTopAddressAndTheCaretStayAcrossResizeFontStripAndRowBytes)
{
    struct Step {
        const char* what;
        std::function<void(ScrolledFrame&)> change;
    };
    const Step steps[] = {
        {"narrower", [](ScrolledFrame& s) { s.f->resize(560, 600); }},
        {"wider", [](ScrolledFrame& s) { s.f->resize(1100, 600); }},
        {"lower", [](ScrolledFrame& s) { s.f->resize(900, 300); }},
        {"larger font", [](ScrolledFrame& s) {
             QFont font = s.bed.editor().GetEditorFont();
             font.setPixelSize(24);
             s.bed.editor().SetEditorFont(font, true);
         }},
        {"strip off", [](ScrolledFrame& s) { s.f->runCommand(kIdViewOverview); }},
        {"8 bytes a row", [](ScrolledFrame& s) { s.f->runCommand(kIdViewRows8); }},
        {"32 bytes a row", [](ScrolledFrame& s) { s.f->runCommand(kIdViewRows32); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ScrolledFrame s;
        hexedit::CHexEditBase& e = s.bed.editor();
        const std::uint32_t top = topAddress(e), caret = e.caret();
        ASSERT_GT(top, 0u);
        ASSERT_TRUE(caretInView(e));
        const std::uint32_t rowBytesBefore = e.layout().rowBytes;
        step.change(s);
        FrameBed::settle();
        EXPECT_EQ(e.caret(), caret);
        EXPECT_TRUE(caretInView(e)) << "top " << topAddress(e) << " caret " << caret;
        // The top row starts at the same address, or the row that holds it,
        // unless the caret had to be brought into a shorter view.
        if (topAddress(e) > caret || caret >= top + std::uint32_t(e.layout().fullRows) * e.layout().rowBytes)
            continue;
        EXPECT_LE(topAddress(e), top) << "rows of " << rowBytesBefore << " then " << e.layout().rowBytes;
        EXPECT_GT(topAddress(e) + e.layout().rowBytes, top) << "rows of " << rowBytesBefore << " then " << e.layout().rowBytes;
    }
}

TEST(HexView, BytesPerRowAreAViewChoiceKeptInTheSettingsFile)
{
    ScrolledFrame s;
    gui::CMainFrame& f = *s.f;
    EXPECT_TRUE(f.action(kIdViewRowsFit)->isChecked());
    ASSERT_TRUE(f.runCommand(kIdViewRows16));
    FrameBed::settle();
    EXPECT_EQ(s.bed.editor().layout().rowBytes, 16u);
    EXPECT_TRUE(f.action(kIdViewRows16)->isChecked());
    EXPECT_FALSE(f.action(kIdViewRowsFit)->isChecked());
    f.resize(1200, 600);
    FrameBed::settle();
    EXPECT_EQ(s.bed.editor().layout().rowBytes, 16u) << "a fixed count does not follow the width";
    const std::string ini = s.bed.folder.read("quorvel.ini");
    EXPECT_NE(ini.find("RowBytes=16"), std::string::npos) << ini;

    // The next start reads it back.
    FrameBed again;
    again.folder.write("quorvel.ini", ini);
    gui::CMainFrame& g = again.open(ini);
    EXPECT_EQ(g.rowBytes(), 16);
    EXPECT_EQ(again.editor().layout().rowBytes, 16u);
    EXPECT_TRUE(g.action(kIdViewRows16)->isChecked());
    ASSERT_TRUE(g.runCommand(kIdViewRowsFit));
    EXPECT_EQ(g.rowBytes(), 0);
    EXPECT_NE(again.folder.read("quorvel.ini").find("RowBytes=0"), std::string::npos);
}

} // namespace

namespace {

TEST(FirstWindow, FitsASmallAvailableArea)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    // A 1600 x 1000 screen at scale 2 leaves 800 x 500, less a panel.
    const QRect area(0, 30, 800, 470);
    f.fitIntoArea(area);
    FrameBed::settle();
    EXPECT_TRUE(area.contains(f.frameGeometry())) << f.frameGeometry().width() << "x" << f.frameGeometry().height()
                                                  << "+" << f.x() << "+" << f.y();
    EXPECT_TRUE(f.statusBar()->isVisible());
    EXPECT_LE(f.statusBar()->mapTo(&f, QPoint(0, f.statusBar()->height())).y(), f.height());
    // A large area leaves the window as it was.
    const QSize before = f.size();
    f.fitIntoArea(QRect(0, 0, 4000, 3000));
    EXPECT_EQ(f.size(), before);
}

} // namespace
