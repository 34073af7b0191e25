// Open and Save as from the main window: what the image, the caption and
// the offered file name become.
#include "frame_bed.h"

#include <QFileDialog>

#include <gtest/gtest.h>

#include "modal_driver.h"
#include "quorvel/dialogs/rom_set_dialog.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/resources/ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace quorvel;
using quorvel::testing::FrameBed;

namespace {

std::string bytes(std::size_t n, int seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 13 + std::size_t(seed)) & 0xFF);
    return s;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

TEST(FrameFiles, OpenLoadsAWholeImageAndNamesTheWindow)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // FIX256: 32768 bytes
    hexedit::CHexEditBase& e = bed.editor();
    e.SetMark(7, true, false);
    e.SetCaret(100, true);
    const std::string content = bytes(65536, 1); // longer: its first 32K load, and the user is told
    const std::string file = bed.folder.write("long.bin", content);

    bed.files.answers = {quorvel::testing::chosenFile(file)};
    f.OnFileOpen();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"long.bin has 65536 bytes, more than the chip's 32768: only "
                                                       "the first 32768 bytes were loaded, the rest was left out"});
    ASSERT_EQ(e.length(), 32768u);
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_EQ(e.GetByte(i), std::uint8_t(content[i]));
    EXPECT_FALSE(e.IsMarked(7));
    EXPECT_EQ(e.caret(), 0u);
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(file));
    EXPECT_EQ(bed.host->cb().size, 32768u);
}

TEST(FrameFiles, AShortFileOrACancelLeavesTheImageAlone)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    hexedit::CHexEditBase& e = bed.editor();
    e.SetByte(1, 0x42);
    e.SetMark(1, true, false);
    const std::string file = bed.folder.write("short.bin", bytes(100, 2));

    bed.files.answers = {quorvel::testing::chosenFile(file)};
    f.OnFileOpen();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"short.bin has 100 bytes, fewer than the chip's 32768"});
    f.OnFileOpen(); // no answer: Cancel
    EXPECT_EQ(bed.messages().size(), 1u);
    EXPECT_EQ(e.GetByte(1), 0x42);
    EXPECT_TRUE(e.IsMarked(1));
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));
}

TEST(FrameFiles, SaveAsOffersTheCurrentNameAndTakesTheSavedPath)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    bed.editor().SetByte(0, 0x99);
    const std::string target = bed.folder.file("out.bin");

    bed.files.answers = {quorvel::testing::chosenFile(target)};
    f.OnFileSaveAs();
    ASSERT_EQ(bed.files.offered.size(), 1u);
    EXPECT_EQ(bed.files.offered[0], QStringLiteral("Untitled.bin"));
    const std::string saved = bed.folder.read("out.bin");
    ASSERT_EQ(saved.size(), 32768u);
    EXPECT_EQ(std::uint8_t(saved[0]), 0x99);
    EXPECT_EQ(std::uint8_t(saved[1]), 0xFF);
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(target));

    f.OnFileSaveAs(); // cancelled, but it offered the saved path
    EXPECT_EQ(bed.files.offered.at(1), q(target));

    bed.pickChip(1); // the saved image goes over to the other chip, its name with it
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(target));
}

TEST(FrameFiles, AFailedSaveKeepsTheOldFileNameAndCaption)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    const std::string blocker = bed.folder.write("blocker", "a file, not a folder");
    bed.files.answers = {quorvel::testing::chosenFile(blocker + "/image.bin")};
    f.OnFileSaveAs();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Can't open file: image.bin"});
    EXPECT_EQ(f.fileName(), QStringLiteral("Untitled.bin"));
    EXPECT_EQ(bed.folder.read("blocker"), "a file, not a folder");
}

} // namespace

namespace {

using image::ImageFormat;

std::vector<std::uint8_t> imageOf(const hexedit::CHexEditBase& e)
{
    std::vector<std::uint8_t> out(e.length());
    for (std::uint32_t i = 0; i < e.length(); ++i) out[i] = e.GetByte(i);
    return out;
}

std::vector<std::uint8_t> asBytes(const std::string& s) { return {s.begin(), s.end()}; }

// The filter chosen decides how a file is read; only "All images" looks at
// the name and the contents.
TEST(FrameFiles, TheChosenFilterDecidesHowAFileIsRead)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // 32768 bytes
    const std::vector<std::uint8_t> pattern = asBytes(bytes(32768, 3));
    // Raw images that look like text formats: by name, by their first bytes.
    std::string colon = ":10000000" + bytes(32768, 4);
    colon.resize(32768);
    std::string s1 = "S1130000" + bytes(32768, 5);
    s1.resize(32768);
    const std::string hexText = image::writeIntelHex(pattern);
    const std::string srecText = image::writeSRecord(pattern);
    struct Case {
        const char* name;
        std::string content;
        std::optional<ImageFormat> filter;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"named.hex", bytes(32768, 6), ImageFormat::Raw, asBytes(bytes(32768, 6))},
        {"colon.bin", colon, ImageFormat::Raw, asBytes(colon)},
        {"colon.dat", colon, ImageFormat::Raw, asBytes(colon)},
        {"s1.dat", s1, ImageFormat::Raw, asBytes(s1)},
        {"text.bin", hexText, ImageFormat::IntelHex, pattern},  // the name says raw
        {"text.dat", srecText, ImageFormat::SRecord, pattern},
        {"auto.hex", hexText, std::nullopt, pattern},           // All images: by the name
        {"auto.dat", srecText, std::nullopt, pattern},          // ... else by the contents
        {"auto.rom", bytes(32768, 7), std::nullopt, asBytes(bytes(32768, 7))},
    };
    for (const Case& c : cases) {
        bed.boxes.clear();
        bed.editor().SetData(std::vector<std::uint8_t>(32768, 0).data(), 32768, false);
        bed.files.answers = {quorvel::testing::chosenFile(bed.folder.write(c.name, c.content), c.filter)};
        f.OnFileOpen();
        EXPECT_TRUE(bed.messages().empty()) << c.name << ": " << ::testing::PrintToString(bed.messages());
        EXPECT_TRUE(imageOf(bed.editor()) == c.expected) << c.name;
    }

    // "All images" of a raw file named .hex reads it as HEX and refuses it.
    bed.boxes.clear();
    bed.files.answers = {quorvel::testing::chosenFile(bed.folder.write("raw.hex", bytes(32768, 8)))};
    f.OnFileOpen();
    EXPECT_EQ(bed.messages().size(), 1u);
}

TEST(FrameFiles, SaveAsWritesTheFormatOfTheChosenFilter)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    const std::vector<std::uint8_t> pattern = asBytes(bytes(32768, 9));
    bed.editor().SetData(pattern.data(), 32768, false);
    struct Case {
        const char* name;
        std::optional<ImageFormat> filter;
        std::string expected;
    } cases[] = {
        {"out.bin", ImageFormat::IntelHex, image::writeIntelHex(pattern)},
        {"out.hex", ImageFormat::Raw, bytes(32768, 9)},
        {"out.img", ImageFormat::SRecord, image::writeSRecord(pattern)},
        {"auto.s19", std::nullopt, image::writeSRecord(pattern)}, // All images: by the name
        {"auto.dat", std::nullopt, bytes(32768, 9)},
    };
    for (const Case& c : cases) {
        bed.files.answers = {quorvel::testing::chosenFile(bed.folder.file(c.name), c.filter)};
        f.OnFileSaveAs();
        EXPECT_TRUE(bed.messages().empty()) << c.name;
        EXPECT_TRUE(bed.folder.read(c.name) == c.expected) << c.name;
    }
}

// ROM code assembled at its CPU address: Open offers to load the window its
// data lies in, and the offset then stays for Save as.
TEST(FrameFiles, AnImageAboveTheChipLoadsAtChipAddressZeroWhenTheUserSaysSo)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // 32768 bytes
    hexedit::CHexEditBase& e = bed.editor();
    const std::string content = bytes(32768, 9);
    const std::vector<std::uint8_t> image(content.begin(), content.end());
    const std::string file = bed.folder.file("math16.hex");
    ASSERT_TRUE(image::saveImage(file, image, ImageFormat::IntelHex, 0x8000).ok);
    e.SetByte(0, 0x42);
    const std::string question =
        "math16.hex: line 1: data at 0x8000 is beyond the chip's 32768 bytes; all of the file's data, 0x8000-0xFFFF, "
        "lies in the chip-sized window at 0x8000.\n\nLoad the file with the address offset 0x8000, so that its "
        "address 0x8000 is chip address 0?";

    bed.files.answers = {quorvel::testing::chosenFile(file)};
    bed.boxes.answer(QV_IDNO);
    f.OnFileOpen();
    ASSERT_EQ(bed.boxes.count(), 1u);
    EXPECT_EQ(bed.boxes.shown()[0].text, question);
    EXPECT_EQ(bed.boxes.shown()[0].flags, unsigned(QV_MB_YESNO | QV_MB_ICONQUESTION));
    EXPECT_EQ(e.GetByte(0), 0x42) << "No leaves the image as it was";
    EXPECT_EQ(f.addressing().offset, 0u);
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - Untitled.bin"));

    bed.boxes.clear();
    bed.files.answers = {quorvel::testing::chosenFile(file)};
    bed.boxes.answer(QV_IDYES);
    f.OnFileOpen();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{question});
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_EQ(e.GetByte(i), image[i]) << i;
    EXPECT_EQ(f.addressing().offset, 0x8000u);
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(file));

    // Save as writes the records at the same addresses again; a raw file starts at chip address 0.
    bed.files.answers = {quorvel::testing::chosenFile(bed.folder.file("again.hex")),
                         quorvel::testing::chosenFile(bed.folder.file("again.bin"))};
    f.OnFileSaveAs();
    f.OnFileSaveAs();
    const image::LoadResult again =
        image::loadImage(bed.folder.file("again.hex"), 32768, 0xFF, std::nullopt, image::LongRawFile::Refuse, {0x8000});
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.bytes, image);
    EXPECT_TRUE(bed.folder.read("again.bin") == content);
}

// The image options of the file dialogs: the offset field starts on the
// frame's offset and gives back what the person typed; Open adds the overlap rule.
TEST(FrameFiles, TheFileDialogsCarryTheOffsetFieldAndTheOverlapRule)
{
    quorvel::testing::TempFolder folder;
    const std::string file = folder.write("boot.hex", ":00000001FF\n");
    const auto chooser = gui::makeDialogFileChooser();
    chooser->setAddressing({0x8000, image::Overlap::Refuse});
    QString shown;
    bool laterWinsShown = false;
    quorvel::test::whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        auto* offset = dialog.findChild<QLineEdit*>(QLatin1String(gui::kOffsetFieldName));
        auto* laterWins = dialog.findChild<QCheckBox*>(QLatin1String(gui::kLaterRecordsWinName));
        if (offset) {
            shown = offset->text();
            offset->setText(QStringLiteral("0xF0000"));
        }
        if (laterWins) {
            laterWinsShown = !laterWins->isChecked();
            laterWins->setChecked(true);
        }
        dialog.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(dialog).accept();
    });
    const gui::ChosenFile opened = chooser->openPath(nullptr);
    EXPECT_EQ(shown, QStringLiteral("0x8000"));
    EXPECT_TRUE(laterWinsShown);
    ASSERT_TRUE(opened.addressing.has_value());
    EXPECT_EQ(opened.addressing->offset, 0xF0000u);
    EXPECT_EQ(opened.addressing->overlap, image::Overlap::LastWins);

    // Save as: the offset field without the overlap rule; a decimal offset.
    bool saveHasOverlap = true;
    quorvel::test::whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        shown = dialog.findChild<QLineEdit*>(QLatin1String(gui::kOffsetFieldName))->text();
        saveHasOverlap = dialog.findChild<QCheckBox*>(QLatin1String(gui::kLaterRecordsWinName)) != nullptr;
        dialog.findChild<QLineEdit*>(QLatin1String(gui::kOffsetFieldName))->setText(QStringLiteral("4096"));
        dialog.selectFile(QString::fromStdString(folder.file("out.hex")));
        static_cast<QDialog&>(dialog).accept();
    });
    const gui::ChosenFile saved = chooser->savePath(nullptr, QString::fromStdString(folder.file("x.hex")));
    EXPECT_EQ(shown, QStringLiteral("0xF0000")) << "the chooser keeps the last options";
    EXPECT_FALSE(saveHasOverlap);
    ASSERT_TRUE(saved.addressing.has_value());
    EXPECT_EQ(saved.addressing->offset, 4096u);

    EXPECT_EQ(gui::parseOffsetText(QStringLiteral("0x08000000")), 0x08000000u);
    EXPECT_EQ(gui::parseOffsetText(QStringLiteral("32768")), 32768u);
    EXPECT_FALSE(gui::parseOffsetText(QStringLiteral("0x")).has_value());
    EXPECT_FALSE(gui::parseOffsetText(QStringLiteral("0x100000000")).has_value());
}

// An overlap that the later record wins: the image takes it and one message tells each range.
TEST(FrameFiles, OverlapsTheLaterRecordWinsAreToldInOneMessage)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open();
    const std::string file = bed.folder.write(
        "boot.hex", ":027FFE00110070\n:017FFF00225F\n:00000001FF\n");
    gui::ChosenFile refused = quorvel::testing::chosenFile(file);
    bed.files.answers = {refused};
    f.OnFileOpen();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"boot.hex: line 2: address 0x7FFF already holds 0x00 from line "
                                                       "1; this record gives 0x22 (Open's \"Where records overlap, the "
                                                       "later one wins\" keeps the later record's bytes)"});
    bed.boxes.clear();
    gui::ChosenFile laterWins = refused;
    laterWins.addressing = image::ReadOptions{0, image::Overlap::LastWins};
    bed.files.answers = {laterWins};
    f.OnFileOpen();
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"line 2 gives 0x7FFF other bytes than line 1; the later "
                                                       "record's bytes are kept"});
    EXPECT_EQ(bed.editor().GetByte(0x7FFE), 0x11);
    EXPECT_EQ(bed.editor().GetByte(0x7FFF), 0x22);
    EXPECT_EQ(f.addressing().overlap, image::Overlap::LastWins) << "kept for the next Open";
}

// The platform's dialogs report the filter the person chose.
TEST(FrameFiles, TheFileDialogsOfferTheFormatsAndReportTheOneChosen)
{
    quorvel::testing::TempFolder folder;
    const std::string file = folder.write("image.hex", "raw bytes");
    const auto chooser = gui::makeDialogFileChooser();
    QStringList offered;
    quorvel::test::whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.nameFilters();
        dialog.selectNameFilter(QString::fromLatin1(gui::imageFilters()[1].text)); // raw binary
        dialog.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(dialog).accept();
    });
    const gui::ChosenFile opened = chooser->openPath(nullptr);
    EXPECT_EQ(opened.path.toStdString(), file);
    EXPECT_EQ(opened.format, ImageFormat::Raw);
    ASSERT_EQ(offered.size(), 4);
    EXPECT_TRUE(offered[0].startsWith("All images"));
    EXPECT_TRUE(offered[1].startsWith("Raw binary"));
    EXPECT_TRUE(offered[2].startsWith("Intel HEX"));
    EXPECT_TRUE(offered[3].startsWith("S-record"));

    // Save as starts on the filter of the name, and a name without an
    // extension takes the chosen filter's.
    QString startFilter, suffixAfterChange;
    quorvel::test::whenModalOpens<QFileDialog>([&](QFileDialog& dialog) {
        startFilter = dialog.selectedNameFilter();
        dialog.selectNameFilter(QString::fromLatin1(gui::imageFilters()[3].text));
        emit dialog.filterSelected(dialog.selectedNameFilter());
        suffixAfterChange = dialog.defaultSuffix();
        dialog.selectFile(QString::fromStdString(folder.file("saved")));
        static_cast<QDialog&>(dialog).accept();
    });
    const gui::ChosenFile saved = chooser->savePath(nullptr, QString::fromStdString(folder.file("old.hex")));
    EXPECT_TRUE(startFilter.startsWith("Intel HEX")) << startFilter.toStdString();
    EXPECT_EQ(suffixAfterChange, QStringLiteral("s19"));
    EXPECT_EQ(saved.format, ImageFormat::SRecord);
    EXPECT_EQ(saved.path.toStdString(), folder.file("saved.s19"));

    quorvel::test::whenModalOpens<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(chooser->openPath(nullptr).path.isEmpty());
}

} // namespace

namespace {

// Buffer > ROM set part: pick a set of chips and the part of it in its dialog.
void chooseRomSetPart(gui::CMainFrame& f, int chipsIndex, int part)
{
    quorvel::test::whenModalOpens<dialogs::CRomSetDlg>([&](dialogs::CRomSetDlg& d) {
        dialogs::findControlAs<QComboBox>(&d, dialogs::CRomSetDlg::kChips)->setCurrentIndex(chipsIndex);
        dialogs::findControlAs<QComboBox>(&d, dialogs::CRomSetDlg::kPart)->setCurrentIndex(part);
        dialogs::findControlAs<QPushButton>(&d, 1)->click();
    });
    ASSERT_TRUE(f.runCommand(resources::kIdBufferRomSet));
}

} // namespace

TEST(FrameFiles, OneChipOfARomSetOpensAndSavesItsLaneAndTheCaptionNamesIt)
{
    FrameBed bed;
    gui::CMainFrame& f = bed.open(); // FIX256: 32768 bytes
    hexedit::CHexEditBase& e = bed.editor();
    chooseRomSetPart(f, 1, 1); // 2 chips, the odd one
    ASSERT_TRUE(f.romLane().has_value());
    EXPECT_TRUE(f.title().endsWith(QStringLiteral(" (odd chip, part 1 of 2)"))) << f.title().toStdString();

    const std::string set = bytes(65536, 3);
    const std::string file = bed.folder.write("set.bin", set);
    bed.files.answers = {quorvel::testing::chosenFile(file)};
    f.OnFileOpen();
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_EQ(e.GetByte(i), std::uint8_t(set[2 * i + 1])) << i;
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(file) + QStringLiteral(" (odd chip, part 1 of 2)"));

    // Save as into the same set: the odd bytes change, the even ones stay.
    for (std::uint32_t i = 0; i < 32768; ++i) e.SetByte(i, 0x5A);
    bed.files.answers = {quorvel::testing::chosenFile(file)};
    f.OnFileSaveAs();
    const std::string saved = bed.folder.read("set.bin");
    ASSERT_EQ(saved.size(), set.size());
    for (std::size_t i = 0; i < saved.size(); ++i) ASSERT_EQ(saved[i], i % 2 ? '\x5A' : set[i]) << i;

    // A file that is no set of two 32 KB chips is refused, and nothing changes.
    const std::string single = bed.folder.write("single.bin", bytes(32768, 4));
    bed.files.answers = {quorvel::testing::chosenFile(single)};
    f.OnFileOpen();
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_NE(bed.messages()[0].find("but a set of 2 chips of 32768 bytes is 65536 bytes (odd chip, part 1 of 2)"),
              std::string::npos)
        << bed.messages()[0];
    EXPECT_EQ(e.GetByte(0), 0x5A);

    chooseRomSetPart(f, 0, 0); // back to one chip
    EXPECT_FALSE(f.romLane().has_value());
    EXPECT_EQ(f.title(), QStringLiteral("Quorvel 0.38 - ") + q(file));
}
