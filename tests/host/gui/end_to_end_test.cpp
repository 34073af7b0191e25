// The program's pieces end to end: the UV-EPROM module reads, writes,
// compares and blank-checks a 27C256 on the virtual board through the main
// window's commands and the editor.
#include "staged_bed.h"
#include "summary_check.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::StagedBed;

namespace {

std::vector<std::uint8_t> imagePattern()
{
    std::vector<std::uint8_t> v(32768, 0xFF);
    for (std::size_t i = 0x100; i < v.size(); ++i) v[i] = std::uint8_t((i * 31 + 7) & 0xFF);
    return v;
}

TEST(EndToEnd, ReadWriteCompareAndBlankCheckA27C256)
{
    StagedBed bed("27C256", "27C256");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_EQ(f.chipCombo()->currentText(), QStringLiteral("27C256"));
    EXPECT_EQ(f.paneText(kPaneSize), QStringLiteral("size: 32Kx8"));
    hexedit::CHexEditBase& e = bed.editor();
    ASSERT_EQ(e.length(), 32768u);
    for (int id : {kIdDeviceRead, kIdDeviceWrite, kIdDeviceCompare, kIdDeviceBlank})
        ASSERT_TRUE(f.commandEnabled(id)) << id;

    // A fresh virtual chip is blank: Read fills the image with 0xFF.
    e.SetByte(5, 0x00);
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    EXPECT_EQ(e.GetByte(5), 0xFF);
    EXPECT_TRUE(f.paneText(kPaneMessage).startsWith(QStringLiteral("Read done: 32768 bytes in "))) << f.paneText(kPaneMessage).toStdString();

    // Write an image, then Compare: no errors.
    const std::vector<std::uint8_t> image = imagePattern();
    e.SetData(image.data(), 32768, true);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    ASSERT_TRUE(f.runCommand(kIdDeviceCompare));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_FALSE(e.IsMarked(i)) << i;

    // One byte changes in the chip: Compare finds it and marks it.
    sim::ChipModel* chip = sim::board().chip();
    ASSERT_NE(chip, nullptr);
    std::vector<std::uint8_t> cells = chip->saveState();
    ASSERT_EQ(cells.size(), 32768u);
    EXPECT_EQ(std::vector<std::uint8_t>(cells.begin(), cells.end()), image);
    cells[0x1234] ^= 0x10;
    ASSERT_TRUE(chip->restoreState(cells));
    ASSERT_TRUE(f.runCommand(kIdDeviceCompare));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"1 Errors"});
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_EQ(e.IsMarked(i), i == 0x1234) << i;

    // Blank check names the first programmed address.
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceBlank));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Chip not blanked at 000100\r\nat 000100 the chip holds 07 where "
                                                       "a blank chip holds FF: erase it under a UV lamp, or use a blank "
                                                       "chip"});
    EXPECT_FALSE(f.progress().isOpen());
    EXPECT_TRUE(f.isEnabled());
}

// A Write cancelled with Esc is told as a cancel: the chip is not what the
// image holds, and the status bar must not say it is.
TEST(EndToEnd, ACancelledWriteIsNotShownAsDone)
{
    StagedBed bed("27C256", "27C256");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    const std::vector<std::uint8_t> image = imagePattern();
    bed.editor().SetData(image.data(), 32768, true);
    QCoreApplication::postEvent(&f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    const QString status = f.paneText(kPaneMessage);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Write cancelled at "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral("%"))) << status.toStdString();
    EXPECT_TRUE(f.isEnabled());
    ASSERT_TRUE(f.runCommand(kIdDeviceCompare));
    EXPECT_TRUE(f.paneText(kPaneMessage).startsWith(QStringLiteral("Compare failed: "))) << f.paneText(kPaneMessage).toStdString();
}

// A Compare that finds a run of differences marks them, and the overview
// strip shows that run as marked rows between the data and the blank part.
TEST(EndToEnd, ACompareWithDifferencesShowsInTheOverview)
{
    StagedBed bed("27C256", "27C256");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    hexedit::CHexEditBase& e = bed.editor();
    std::vector<std::uint8_t> image(32768, 0xFF); // the first half data, the rest blank
    for (std::size_t i = 0; i < 16384; ++i) image[i] = std::uint8_t(i * 7 + 1);
    e.SetData(image.data(), 32768, true);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    ASSERT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());

    sim::ChipModel* chip = sim::board().chip();
    ASSERT_NE(chip, nullptr);
    std::vector<std::uint8_t> cells = chip->saveState();
    for (std::size_t i = 0x2000; i < 0x2000 + 100; ++i) cells[i] ^= 0x01;
    ASSERT_TRUE(chip->restoreState(cells));
    ASSERT_TRUE(f.runCommand(kIdDeviceCompare));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"100 Errors"});

    const hexedit::COverviewStrip& strip = *f.overview();
    EXPECT_TRUE(hexedit::test::summaryMatches(strip, e, 0xFF));
    const hexedit::ImageSummary& s = strip.summary();
    ASSERT_EQ(s.blockSize(), 8u);
    for (std::uint32_t b = 0; b < s.blockCount(); ++b) {
        const bool differs = b >= 0x2000 / 8 && b < (0x2000 + 100 + 7) / 8;
        const hexedit::StripKind expected = differs      ? hexedit::StripKind::Marked
                                            : b < 16384 / 8 ? hexedit::StripKind::Data
                                                            : hexedit::StripKind::Blank;
        ASSERT_EQ(s.blockKind(b), expected) << b;
    }
    // On a strip of 256 rows (128 bytes a row): row 64 holds the differences.
    std::vector<hexedit::StripKind> kinds;
    s.rowKinds(256, kinds);
    EXPECT_EQ(kinds[63], hexedit::StripKind::Data);
    EXPECT_EQ(kinds[64], hexedit::StripKind::Marked);
    EXPECT_EQ(kinds[65], hexedit::StripKind::Data);
    EXPECT_EQ(kinds[128], hexedit::StripKind::Blank);
}

} // namespace

namespace {

// What a row has for the user is in the message pane when the chip is
// chosen, once: the next command's outcome replaces it.
TEST(EndToEnd, AChosenRowsNoteIsInTheMessagePaneOnce)
{
    StagedBed bed("AT27C256R", "AT27C256R");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_EQ(f.chipCombo()->currentText(), QStringLiteral("AT27C256R"));
    EXPECT_EQ(f.paneText(kPaneMessage),
              QStringLiteral("AT27C256R: the maker specifies 6.5 V Vcc for programming; the board gives 6.0 V"));
    f.editor()->SetByte(0, 0x00); // a byte to program: the chip is blank
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_TRUE(f.paneText(kPaneMessage).startsWith(QStringLiteral("Write done: "))) << f.paneText(kPaneMessage).toStdString();
    EXPECT_EQ(f.paneText(kPaneMessage).indexOf(QStringLiteral("6.5 V")), -1) << "told twice";

    const int st = f.chipCombo()->findText(QStringLiteral("M27C256B"));
    ASSERT_GE(st, 0);
    f.chipCombo()->setCurrentIndex(st);
    emit f.chipCombo()->activated(st); // as a click on the item
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Ready")) << "an ST row has nothing to say";
}

// A generic row writes a maker's part it knows by the list without a word,
// and tells after the outcome the code of one it does not know.
TEST(EndToEnd, AGenericRowTellsAnUnknownCodeAfterTheOutcome)
{
    StagedBed bed("27C64", "27C64");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_EQ(f.chipCombo()->currentText(), QStringLiteral("27C64"));
    f.editor()->SetByte(0, 0x00); // a byte to program: the chip is blank
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    const QString status = f.paneText(kPaneMessage);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Write done: 8192 bytes in "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral("; the ID reads 00070089, a code no listed part has: going on as a 27C64 (8 KB)")))
        << status.toStdString();
}

// A stored name of an earlier list that no row can take says why, and the
// first chip of the list is chosen.
TEST(EndToEnd, AStoredFormerNameThatNoRowTakesSaysWhy)
{
    StagedBed bed("28F010", "28F256A", "FLASHVPP");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    EXPECT_EQ(bed.frame->paneText(kPaneMessage),
              QStringLiteral("28F256A is not listed: sold in 32-pin packages, and the module's 32 KB row is a 28-pin "
                             "position"));
}

} // namespace
