// Device > Production run... on the staged module and the virtual board,
// whose [board] next= list is the chips put in: Next chip (or Space) for
// each, one line per chip, the summary, the log; Close at the prompt ends
// the run. And the hashes the status bar shows after Open and Read.
#include "staged_bed.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>

#include "quorvel/gui/production_dialog.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::StagedBed;

namespace {

std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string image(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 29 + 5);
    return bytes;
}

// What the dialog showed when its run ended.
struct Seen {
    std::vector<std::string> lines;
    std::string summary;
    std::vector<unsigned> prompts;
};

// Runs the production command; drive() fills the dialog and starts it, then
// each prompt is answered by answer(dialog, chip), and Close is clicked once
// the run has ended.
Seen runDialog(gui::CMainFrame& frame, const std::function<void(gui::ProductionDialog&)>& drive,
               const std::function<void(gui::ProductionDialog&, unsigned)>& answer)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<gui::ProductionDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        QObject::connect(dialog, &gui::ProductionDialog::waitingForChip, dialog, [&, dialog](unsigned chip) {
            seen.prompts.push_back(chip);
            QTimer::singleShot(0, dialog, [&, dialog, chip] { answer(*dialog, chip); });
        });
        QObject::connect(dialog, &gui::ProductionDialog::runEnded, dialog, [&, dialog] {
            for (int i = 0; i < dialog->results()->count(); ++i)
                seen.lines.push_back(dialog->results()->item(i)->text().toStdString());
            seen.summary = dialog->summary()->text().toStdString();
            QTimer::singleShot(0, dialog->closeButton(), &QPushButton::click);
        });
        drive(*dialog);
    });
    EXPECT_TRUE(frame.runCommand(kIdDeviceProduction));
    return seen;
}

TEST(ProductionFrame, ThreeChipsOneStuckWithSerialsALogAndASummary)
{
    StagedBed bed("27C256", "27C256");
    bed.folder.write("quorvel.ini", bed.folder.read("quorvel.ini") + "next=27C256,27C256/stuck=20:01,27C256\n");
    std::string bytes = image(32768);
    bytes[0x20] = 0x00;  // bit 0 of the second chip never programs there
    const std::string file = bed.folder.write("image.bin", bytes);
    const std::string log = bed.folder.file("run.log");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_TRUE(f.commandEnabled(kIdDeviceProduction));

    const Seen seen = runDialog(
        f,
        [&](gui::ProductionDialog& d) {
            d.imageEdit()->setText(QString::fromStdString(file));
            d.countBox()->setValue(3);
            d.serialEdit()->setText(QStringLiteral("0x7FF0:41"));
            d.logEdit()->setText(QString::fromStdString(log));
            d.startButton()->click();
        },
        [](gui::ProductionDialog& d, unsigned chip) {
            EXPECT_TRUE(d.nextButton()->isEnabled());
            EXPECT_FALSE(sim::board().suppliesOn()) << "the socket is powered while a chip goes in";
            if (chip != 2) {
                d.nextButton()->click();
                return;
            }
            // The key does what the button does.
            bool clicked = false;
            const auto watch = QObject::connect(d.nextButton(), &QPushButton::clicked, [&] { clicked = true; });
            QApplication::setActiveWindow(&d);
            QTest::keyClick(&d, Qt::Key_Space);
            QObject::disconnect(watch);
            if (!clicked) {
                ADD_FAILURE() << "Space did not take the next chip";
                d.nextButton()->click();
            }
        });
    EXPECT_EQ(seen.prompts, (std::vector<unsigned>{1, 2, 3}));
    ASSERT_EQ(seen.lines.size(), 3u) << ::testing::PrintToString(bed.messages());
    EXPECT_EQ(seen.lines[0].rfind("chip 1: passed, serial 000041, CRC-32 ", 0), 0u) << seen.lines[0];
    EXPECT_EQ(seen.lines[1].rfind("chip 2: failed (write error 105), serial 000042", 0), 0u) << seen.lines[1];
    EXPECT_EQ(seen.lines[2].rfind("chip 3: passed, serial 000043", 0), 0u) << seen.lines[2];
    EXPECT_EQ(seen.summary.rfind("3 chips: 2 passed, 1 failed, ", 0), 0u) << seen.summary;
    const std::vector<std::string> logged = fileLines(log);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[1].find("\"result\":\"failed\""), std::string::npos) << logged[1];
    EXPECT_NE(logged[2].find("\"serial\":43,"), std::string::npos) << logged[2];
    EXPECT_EQ(fileLines(log + ".serial"), std::vector<std::string>{"next 44"});
    // The last chip holds the image with its number; the editor's image is untouched.
    std::string third = bytes;
    third[0x7FF0] = 43;
    third[0x7FF1] = 0;
    const std::vector<std::uint8_t> cells = sim::board().chip()->saveState();
    EXPECT_EQ(std::string(cells.begin(), cells.end()), third);
    EXPECT_EQ(bed.editor().length(), 32768u);
}

TEST(ProductionFrame, CloseAtThePromptEndsTheRunWithItsSummary)
{
    StagedBed bed("27C256", "27C256");
    const std::string file = bed.folder.write("image.bin", image(32768));
    ASSERT_TRUE(bed.start());
    const Seen seen = runDialog(
        *bed.frame,
        [&](gui::ProductionDialog& d) {
            d.imageEdit()->setText(QString::fromStdString(file));
            d.startButton()->click();
        },
        [](gui::ProductionDialog& d, unsigned chip) {
            if (chip == 1) d.nextButton()->click();
            else d.closeButton()->click();
        });
    EXPECT_EQ(seen.prompts, (std::vector<unsigned>{1, 2}));
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_EQ(seen.lines[0].rfind("chip 1: passed, CRC-32 ", 0), 0u) << seen.lines[0];
    EXPECT_EQ(seen.summary.rfind("1 chip: 1 passed, 0 failed, ", 0), 0u) << seen.summary;
}

// The status bar's hashes are those of sha1sum and zlib's crc32 of the same bytes.
TEST(ProductionFrame, TheStatusBarShowsCrc32AndSha1AfterOpenAndRead)
{
    StagedBed bed("27C256", "27C256");
    const std::string bytes = image(32768);
    const std::string file = bed.folder.write("image.bin", bytes);
    ASSERT_TRUE(bed.start());
    const auto expected = [&](const std::string& path) {
        std::unique_ptr<FILE, int (*)(FILE*)> sha(::popen(("sha1sum '" + path + "'").c_str(), "r"), ::pclose);
        char digest[64] = {};
        EXPECT_EQ(std::fscanf(sha.get(), "%40s", digest), 1);
        std::unique_ptr<FILE, int (*)(FILE*)> crc(
            ::popen(("python3 -c 'import sys,zlib;print(\"%08X\" % zlib.crc32(open(sys.argv[1],\"rb\").read()))' '" +
                     path + "'").c_str(), "r"), ::pclose);
        char crc32[16] = {};
        EXPECT_EQ(std::fscanf(crc.get(), "%15s", crc32), 1);
        while (std::fgetc(crc.get()) != EOF) {}  // all of it, before the pipe closes
        while (std::fgetc(sha.get()) != EOF) {}
        return QStringLiteral("CRC-32 %1  SHA-1 %2").arg(QString::fromLatin1(crc32), QString::fromLatin1(digest));
    };
    struct OneFile final : gui::FileChooser {
        QString path;
        gui::ChosenFile openPath(QWidget*) override { return {path, std::nullopt}; }
        gui::ChosenFile savePath(QWidget*, const QString&) override { return {}; }
    } chooser;
    chooser.path = QString::fromStdString(file);
    bed.frame->setFileChooser(&chooser);
    ASSERT_TRUE(bed.frame->runCommand(kIdFileOpen));
    EXPECT_EQ(bed.frame->hashText(), expected(file));

    ASSERT_TRUE(bed.frame->runCommand(kIdDeviceRead));  // a blank chip
    const std::string blank = bed.folder.write("blank.bin", std::string(32768, '\xFF'));
    EXPECT_EQ(bed.frame->hashText(), expected(blank));
}

}  // namespace

namespace {

// General Options "Read twice and compare": off, one Read; on, a bit that
// reads unstably fails the Read and names its address.
TEST(ProductionFrame, ReadTwiceAndCompareFindsAnUnstableBit)
{
    StagedBed bed("27C256", "27C256");
    bed.folder.write("quorvel.ini", bed.folder.read("quorvel.ini") + "unstable=1234:10\n");
    ASSERT_TRUE(bed.start());
    gui::CMainFrame& f = *bed.frame;
    ASSERT_EQ(f.host().settings().readtwice, 0) << "off by default";
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    EXPECT_FALSE(f.hashText().isEmpty());

    f.host().settings().readtwice = 1;
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_NE(bed.messages()[0].find("read differently in two passes (1 byte)"), std::string::npos) << bed.messages()[0];
    EXPECT_NE(bed.messages()[0].find("00001234: bits 10 differ"), std::string::npos) << bed.messages()[0];
    EXPECT_TRUE(f.hashText().isEmpty()) << "no hashes of a dump that is not stable";
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Read failed: 1 byte read differently in two passes"));
}

}  // namespace
