// The user's image is not lost without a question: a chip of another size
// keeps an image from a file or the keyboard (cut or filled up, or asked
// first), and Exit, the close box and a Read ask before unsaved changes go.
#include "frame_bed.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "modal_driver.h"
#include "quorvel/dialogs/buffer_dialog.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::FrameBed;

namespace {

std::string withLastChip(const std::string& chip) { return quorvel::testing::fixtureIni("lastchip=" + chip + "\n"); }

// Types "A5" over the byte at the caret as a user does.
void typeA5At(FrameBed& bed, std::uint32_t offset)
{
    bed.editor().SetCaret(offset, true);
    QTest::keyClicks(&bed.editor(), QStringLiteral("A5"));
}

int chipIndex(FrameBed& bed, const char* name) { return bed.frame->chipCombo()->findText(QString::fromLatin1(name)); }

TEST(KeepImage, ABlankImageIsRebuiltAFileOrAnEditGoesOverToTheNextChip)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool edit;       // typed, else opened from a file
        std::uint32_t at; // where the byte A5 sits
        const char* status;
    };
    const Case cases[] = {
        {"opened, larger chip", "Fix1K", "FIX256", false, 1000, "Image kept, filled up to 32768 bytes with FF"},
        {"typed, larger chip", "NOVCC", "Fix1K", true, 511, "Image kept, filled up to 1024 bytes with FF"},
        {"typed, smaller chip, only empty bytes cut", "FIX256", "NOVCC", true, 100, "Image kept, cut to 512 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameBed bed;
        gui::CMainFrame& f = bed.open(withLastChip(c.from));
        ASSERT_EQ(f.chipCombo()->currentText(), QString::fromLatin1(c.from));
        if (c.edit) {
            typeA5At(bed, c.at);
        } else {
            std::string bytes(bed.editor().length(), '\xFF');
            bytes[c.at] = '\xA5';
            bed.folder.write("image.bin", bytes);
            bed.files.answers = {quorvel::testing::chosenFile(bed.folder.file("image.bin"))};
            f.OnFileOpen();
        }
        ASSERT_EQ(bed.editor().GetByte(c.at), 0xA5);
        const QString title = f.title();
        bed.pickChip(chipIndex(bed, c.to));
        EXPECT_EQ(f.paneText(kPaneChip), QString::fromLatin1(c.to));
        EXPECT_EQ(bed.editor().length(), bed.host->cb().size);
        EXPECT_EQ(bed.editor().GetByte(c.at), 0xA5);
        for (std::uint32_t i = 0; i < bed.editor().length(); ++i)
            if (i != c.at) ASSERT_EQ(bed.editor().GetByte(i), 0xFF) << i;
        EXPECT_EQ(f.paneText(kPaneMessage), QString::fromLatin1(c.status));
        EXPECT_EQ(f.title(), title) << "the image keeps its name";
        EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    }
}

TEST(KeepImage, CuttingBytesThatAreNotEmptyIsAskedFirst)
{
    for (const int answer : {QV_IDCANCEL, QV_IDOK}) {
        SCOPED_TRACE(answer);
        FrameBed bed;
        gui::CMainFrame& f = bed.open(withLastChip("FIX256"));
        typeA5At(bed, 20000);
        typeA5At(bed, 7);
        bed.boxes.answer(answer);
        bed.pickChip(chipIndex(bed, "NOVCC"));
        ASSERT_EQ(bed.messages().size(), 1u);
        EXPECT_EQ(bed.messages()[0], "The NOVCC holds 512 bytes; the image has 1 bytes that are not FF after that.\r\n"
                                     "Cut the image to 512 bytes?");
        EXPECT_EQ(bed.boxes.shown()[0].flags, unsigned(QV_MB_OKCANCEL | QV_MB_ICONQUESTION));
        if (answer == QV_IDCANCEL) {
            EXPECT_EQ(f.chipCombo()->currentText(), QStringLiteral("FIX256"));
            EXPECT_EQ(f.paneText(kPaneChip), QStringLiteral("FIX256"));
            EXPECT_EQ(bed.host->settings().lastchip, "FIX256");
            EXPECT_EQ(bed.editor().length(), 32768u);
            EXPECT_EQ(bed.editor().GetByte(20000), 0xA5);
        } else {
            EXPECT_EQ(bed.editor().length(), 512u);
            EXPECT_EQ(bed.editor().GetByte(7), 0xA5);
            EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Image kept, cut to 512 bytes"));
        }
    }
}

// Exit and the close box with changes: Save (Yes), Discard (No) or Cancel.
TEST(KeepImage, ExitAndTheCloseBoxAskAboutUnsavedChanges)
{
    struct Case {
        const char* what;
        bool exitCommand; // File > Exit, else the close box
        int answer;
        bool saveAnswered; // the Save as dialog gets a path
        bool closes;
    };
    const Case cases[] = {
        {"exit, save", true, QV_IDYES, true, true},
        {"exit, save cancelled", true, QV_IDYES, false, false},
        {"exit, discard", true, QV_IDNO, false, true},
        {"exit, cancel", true, QV_IDCANCEL, false, false},
        {"close, save", false, QV_IDYES, true, true},
        {"close, discard", false, QV_IDNO, false, true},
        {"close, cancel", false, QV_IDCANCEL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameBed bed;
        gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
        const std::string iniBefore = bed.folder.read("quorvel.ini");
        typeA5At(bed, 3);
        ASSERT_TRUE(f.imageModified());
        const std::string target = bed.folder.file("kept.bin");
        if (c.saveAnswered) bed.files.answers = {quorvel::testing::chosenFile(target)};
        bed.boxes.answer(c.answer);
        if (c.exitCommand) ASSERT_TRUE(f.runCommand(kIdAppExit));
        else f.close();
        FrameBed::settle();
        ASSERT_GE(bed.messages().size(), 1u);
        EXPECT_EQ(bed.messages()[0], c.exitCommand ? "The image has changes that are not saved.\r\nSave them before leaving?"
                                                   : "The image has changes that are not saved.\r\nSave them before closing?");
        EXPECT_EQ(bed.boxes.shown()[0].flags, unsigned(QV_MB_YESNOCANCEL | QV_MB_ICONQUESTION));
        EXPECT_EQ(bed.messages().size(), 1u) << "asked once";
        EXPECT_EQ(f.isVisible(), !c.closes);
        if (c.saveAnswered) {
            const std::string saved = bed.folder.read("kept.bin");
            ASSERT_EQ(saved.size(), 512u);
            EXPECT_EQ(std::uint8_t(saved[3]), 0xA5);
        }
        if (c.exitCommand && !c.closes) EXPECT_EQ(bed.folder.read("quorvel.ini"), iniBefore) << "Exit stopped before the settings";
    }
}

TEST(KeepImage, NothingIsAskedWithoutChangesOrAfterTheyAreSaved)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
    typeA5At(bed, 3);
    bed.files.answers = {quorvel::testing::chosenFile(bed.folder.file("s.bin"))};
    f.OnFileSaveAs();
    EXPECT_FALSE(f.imageModified());
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
}

TEST(KeepImage, AReadOverUnsavedChangesAsksFirst)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_READ] = 1;
    gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
    typeA5At(bed, 3);
    const std::size_t calls = bed.module.commands().size();
    bed.boxes.answer(QV_IDCANCEL);
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_EQ(bed.messages(),
              std::vector<std::string>{"The image has changes that are not saved.\r\nSave them before reading the chip over them?"});
    EXPECT_EQ(bed.module.commands().size(), calls) << "no Read";
    EXPECT_EQ(bed.editor().GetByte(3), 0xA5);

    bed.boxes.answer(QV_IDNO); // discard: the Read runs, and what it read is no change
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_EQ(bed.module.commands().back(), QV_CMD_READ);
    EXPECT_FALSE(f.imageModified());
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceRead)); // nothing to lose now
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
}

} // namespace

namespace {

TEST(KeepImage, FillTakesHexAndIsAChangeToAskAbout)
{
    for (const char* typed : {"AA", "0xAA", "aah", "170"}) {
        SCOPED_TRACE(typed);
        FrameBed bed;
        gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
        ASSERT_FALSE(f.imageModified());
        quorvel::test::whenModalOpens([typed](QDialog& dialog) {
            dialogs::findControlAs<QLineEdit>(&dialog, dialogs::CBufferDlg::kValueEdit)->setText(QString::fromLatin1(typed));
            dialogs::findControlAs<QPushButton>(&dialog, 1)->click();
        });
        ASSERT_TRUE(f.runCommand(kIdBufferFill));
        for (std::uint32_t i = 0; i < 512; ++i) ASSERT_EQ(bed.editor().GetByte(i), 0xAA) << i;
        EXPECT_TRUE(f.imageModified());
        EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    }
}

} // namespace

namespace {

// Undo and Redo over what the user does to the image: typing, a fill and a
// device Read, each one step, in the order they were done.
TEST(UndoInTheFrame, TypingAFillAndAReadGoBackAndForth)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_READ] = 1;
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_READ;
    s.script[0] = {kCallPutByte, 5, 0x42, nullptr, 0, nullptr};   // through the byte service
    s.script[1] = {kCallBufWrite, 9, 0x43, nullptr, 0, nullptr};  // through the buffer pointer
    s.scriptLength = 2;
    gui::CMainFrame& f = bed.open(withLastChip("NOVCC"));
    hexedit::CHexEditBase& e = bed.editor();
    EXPECT_FALSE(f.commandEnabled(kIdEditUndo));
    const auto bytes = [&e] { return std::vector<std::uint8_t>(e.image().bytes()); };
    const std::vector<std::uint8_t> blank = bytes();

    typeA5At(bed, 3); // two digits: one step
    const std::vector<std::uint8_t> typed = bytes();
    quorvel::test::whenModalOpens([](QDialog& dialog) {
        dialogs::findControlAs<QLineEdit>(&dialog, dialogs::CBufferDlg::kValueEdit)->setText(QStringLiteral("0x11"));
        dialogs::findControlAs<QPushButton>(&dialog, 1)->click();
    });
    ASSERT_TRUE(f.runCommand(kIdBufferFill));
    const std::vector<std::uint8_t> filled = bytes();
    ASSERT_EQ(filled, std::vector<std::uint8_t>(512, 0x11));
    bed.boxes.answer(QV_IDNO); // the changes may go
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    ASSERT_EQ(e.GetByte(5), 0x42);
    ASSERT_EQ(e.GetByte(9), 0x43);
    const std::vector<std::uint8_t> read = bytes();

    ASSERT_TRUE(f.commandEnabled(kIdEditUndo));
    ASSERT_TRUE(f.runCommand(kIdEditUndo));
    EXPECT_EQ(bytes(), filled) << "the Read is one step";
    EXPECT_TRUE(f.imageModified());
    ASSERT_TRUE(f.runCommand(kIdEditUndo));
    EXPECT_EQ(bytes(), typed) << "the fill is one step";
    ASSERT_TRUE(f.runCommand(kIdEditUndo));
    EXPECT_EQ(bytes(), blank);
    EXPECT_FALSE(f.commandEnabled(kIdEditUndo));

    for (int i = 0; i < 2; ++i) ASSERT_TRUE(f.runCommand(kIdEditRedo));
    EXPECT_EQ(bytes(), filled);
    ASSERT_TRUE(f.runCommand(kIdEditRedo));
    EXPECT_EQ(bytes(), read);
    EXPECT_FALSE(f.commandEnabled(kIdEditRedo));

    // Another chip: nothing to go back to.
    bed.boxes.answer(QV_IDCANCEL); // bytes would be cut: the chip stays
    bed.pickChip(chipIndex(bed, "FIX256"));
    EXPECT_FALSE(f.commandEnabled(kIdEditUndo));
}

} // namespace
