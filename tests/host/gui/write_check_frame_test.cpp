// The program's Write checks the chip before its first pulse, and Write,
// Erase and Lock ask first, naming the chip: the staged modules on the
// virtual board, the message boxes answered by script.
#include "staged_bed.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <fstream>
#include <regex>

#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::StagedBed;

namespace {

std::vector<std::uint8_t> chipCells()
{
    sim::ChipModel* chip = sim::board().chip();
    return chip ? chip->saveState() : std::vector<std::uint8_t>{};
}

void setImage(hexedit::CHexEditBase& e, const std::vector<std::uint8_t>& bytes)
{
    e.SetData(bytes.data(), std::uint32_t(bytes.size()), true);
}

std::vector<std::uint8_t> imageBytes(hexedit::CHexEditBase& e)
{
    std::vector<std::uint8_t> bytes(e.length());
    e.GetData(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

// Open always chooses this file.
class OneFile final : public gui::FileChooser {
public:
    explicit OneFile(QString path) : m_path(std::move(path)) {}
    gui::ChosenFile openPath(QWidget*) override { return {m_path, std::nullopt}; }
    gui::ChosenFile savePath(QWidget*, const QString&) override { return {}; }

private:
    QString m_path;
};

// With the confirmation on ([options] conformation=1).
void confirmationOn(StagedBed& bed)
{
    const std::string ini = bed.folder.read("quorvel.ini");
    bed.folder.write("quorvel.ini", std::regex_replace(ini, std::regex("conformation=0"), "conformation=1"));
}

TEST(WriteCheckFrame, AUvEpromThatCannotTakeTheImageIsLeftAsItIs)
{
    StagedBed bed("27C256", "27C256");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    hexedit::CHexEditBase& e = bed.editor();
    setImage(e, std::vector<std::uint8_t>(32768, 0x41));
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    ASSERT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    const std::vector<std::uint8_t> before = chipCells();
    ASSERT_EQ(before, std::vector<std::uint8_t>(32768, 0x41));

    std::vector<std::uint8_t> other(32768, 0x41);
    other[0x200] = 0x0F;  // a 0 of 41 that should be 1
    other[0x300] = 0x40;  // programmable
    setImage(e, other);
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(bed.messages(),
              std::vector<std::string>{"The chip cannot take the image: 1 byte needs a bit turned from 0 to 1, the "
                                       "first at 00000200 (the chip holds 41, the image 0F).\r\nNothing was written: "
                                       "erase it under a UV lamp, or use a blank chip."});
    EXPECT_EQ(chipCells(), before) << "no byte changed";
    EXPECT_EQ(imageBytes(e), other) << "the image is not the chip's after the check";
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write not done: the chip cannot take the image"));
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(f.progress().isOpen());

    // The image it holds already: nothing to write, no box.
    setImage(e, before);
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write not needed: the chip already holds the image"));
}

// The progress window names each phase of a Write: the check, then the write.
TEST(WriteCheckFrame, TheProgressWindowNamesTheCheckAndTheWrite)
{
    StagedBed bed("27C256", "27C256");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    setImage(bed.editor(), std::vector<std::uint8_t>(32768, 0x41));
    // Each progress step lets the timer look at the window's caption.
    QStringList captions;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* window = f.progress().window();
        if (window && (captions.isEmpty() || captions.back() != window->windowTitle()))
            captions.push_back(window->windowTitle());
    });
    look.start(0);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    look.stop();
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.front().startsWith(QStringLiteral("Checking the 27C256"))) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.back().startsWith(QStringLiteral("Writing the 27C256"))) << captions.join(", ").toStdString();
}

TEST(WriteCheckFrame, AFlashPartIsErasedFirstWhenTheUserSaysSo)
{
    StagedBed bed("Am28F512", "Am28F512", "FLASHVPP");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    hexedit::CHexEditBase& e = bed.editor();
    ASSERT_EQ(e.length(), 65536u);
    const std::vector<std::uint8_t> first(65536, 0xB1);
    setImage(e, first);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    ASSERT_EQ(chipCells(), first) << ::testing::PrintToString(bed.messages());

    const std::vector<std::uint8_t> second(65536, 0x04);
    const std::string question = "The chip cannot take the image: 65,536 bytes need a bit turned from 0 to 1, the "
                                 "first at 00000000 (the chip holds B1, the image 04).\r\nErase the Am28F512 first, then "
                                 "write?";
    setImage(e, second);
    bed.boxes.clear();
    bed.boxes.answer(QV_IDNO);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{question});
    EXPECT_EQ(bed.boxes.shown().at(0).flags & 0x0F, unsigned(QV_MB_YESNO));
    EXPECT_EQ(chipCells(), first) << "No: the chip stays as it is";

    bed.boxes.clear();
    bed.boxes.answer(QV_IDYES);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{question});
    EXPECT_EQ(chipCells(), second) << "Yes: erased, then written";
    EXPECT_TRUE(f.paneText(kPaneMessage).startsWith(QStringLiteral("Write done: 65536 bytes in ")))
        << f.paneText(kPaneMessage).toStdString();
}

TEST(WriteCheckFrame, WriteAndEraseAskNamingTheChipAndTheFile)
{
    StagedBed bed("Am28F512", "Am28F512", "FLASHVPP");
    confirmationOn(bed);
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    hexedit::CHexEditBase& e = bed.editor();
    const std::vector<std::uint8_t> image(65536, 0x5A);
    // The image from a file: the question names it.
    const std::string file = bed.folder.write("boot.bin", std::string(image.begin(), image.end()));
    OneFile chooser(QString::fromStdString(file));
    f.setFileChooser(&chooser);
    ASSERT_TRUE(f.runCommand(kIdFileOpen));
    ASSERT_EQ(imageBytes(e), image);

    // Cancel: nothing reaches the chip.
    bed.boxes.answer(QV_IDCANCEL);
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?\r\nWrite " + file + " to the Am28F512"});
    EXPECT_EQ(chipCells(), std::vector<std::uint8_t>(65536, 0xFF));
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceWrite));  // OK, the first button
    ASSERT_EQ(chipCells(), image);

    // Erase asks as Write does, naming the chip.
    bed.boxes.clear();
    bed.boxes.answer(QV_IDCANCEL);
    ASSERT_TRUE(f.runCommand(kIdDeviceErase));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?\r\nErase the Am28F512"});
    EXPECT_EQ(bed.boxes.shown().at(0).flags & 0x0F, unsigned(QV_MB_OKCANCEL));
    EXPECT_EQ(chipCells(), image) << "Cancel: not erased";
    bed.boxes.clear();
    bed.boxes.answer(QV_IDOK);
    ASSERT_TRUE(f.runCommand(kIdDeviceErase));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?\r\nErase the Am28F512"});
    EXPECT_EQ(chipCells(), std::vector<std::uint8_t>(65536, 0xFF));
}

TEST(WriteCheckFrame, LockAsksNamingTheChip)
{
    // A part whose row names a lock: Lock is offered only there.
    StagedBed bed("AT89C51", "AT89C51", "MCUPROG");
    confirmationOn(bed);
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_TRUE(f.commandEnabled(kIdDeviceLock));
    f.setStatus("before");
    bed.boxes.answer(QV_IDCANCEL);
    ASSERT_TRUE(f.runCommand(kIdDeviceLock));
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Are you sure ?\r\nLock the AT89C51"});
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("before")) << "Cancel: no lock ran";

    bed.boxes.clear();
    bed.boxes.answer(QV_IDOK);
    ASSERT_TRUE(f.runCommand(kIdDeviceLock));
    ASSERT_FALSE(bed.messages().empty());
    EXPECT_EQ(bed.messages().front(), "Are you sure ?\r\nLock the AT89C51");
    EXPECT_TRUE(f.paneText(kPaneMessage).startsWith(QStringLiteral("Lock "))) << f.paneText(kPaneMessage).toStdString();
}

} // namespace
