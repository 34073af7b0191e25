#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "modal_driver.h"
#include "quorvel/dialogs/buffer_commands.h"
#include "quorvel/dialogs/buffer_dialog.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/platform/message_box.h"

using namespace quorvel;
using quorvel::dialogs::findControlAs;
using quorvel::test::whenModalOpens;

namespace {

struct Typed {
    const char* text;
    bool accepted;
    const char* message;  // "" for none
    std::uint32_t value = 0;  // after OK
};

}  // namespace

TEST(BufferDialog, ValueIsValidatedAndARefusedValueKeepsTheDialogOpen) {
    const char* range = "Please enter an integer between 0 and 255.";
    const char* number = "Please enter a number: decimal (170) or hex (AA, 0xAA, AAh).";
    const Typed cases[] = {
        {"171", true, "", 171},
        {" 255 ", true, "", 255},
        {"0", true, "", 0},
        {"AA", true, "", 0xAA},
        {"0xAA", true, "", 0xAA},
        {"0Xff", true, "", 0xFF},
        {"AAh", true, "", 0xAA},
        {" 10h ", true, "", 0x10},
        {"10", true, "", 10},  // digits alone are decimal
        {"256", false, range},
        {"100h", false, range},
        {"abc", false, range},  // hex ABC
        {"-1", false, number},
        {"", false, number},
        {"0x", false, number},
        {"h", false, number},
        {"0xAG", false, number},
        {"12 34", false, number},
    };
    for (const Typed& c : cases) {
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedMessageBoxService scope(&boxes);
        dialogs::CBufferDlg dialog;
        dialog.m_label = "Fill";
        dialog.show();
        auto* edit = findControlAs<QLineEdit>(&dialog, dialogs::CBufferDlg::kValueEdit);
        EXPECT_EQ(edit->text(), "0");
        EXPECT_EQ(findControlAs<QLabel>(&dialog, dialogs::CBufferDlg::kLabel)->text(), "Fill");
        edit->setText(c.text);
        findControlAs<QPushButton>(&dialog, 1)->click();
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes.texts().empty());
            EXPECT_EQ(dialog.m_value, c.value) << c.text;
        } else {
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.message}) << c.text;
        }
    }
}

TEST(BufferDialog, FillAndXorThroughTheDialog) {
    host::ImageBuffer image(16, 0xFF);
    image.setMark(3, true);
    whenModalOpens([](QDialog& dialog) {
        EXPECT_EQ(findControlAs<QLabel>(&dialog, 1026)->text(), "Fill");
        findControlAs<QLineEdit>(&dialog, 1025)->setText("171");
        findControlAs<QPushButton>(&dialog, 1)->click();
    });
    EXPECT_TRUE(dialogs::runFillBuffer(nullptr, image, 16));
    EXPECT_EQ(image.bytes(), std::vector<std::uint8_t>(16, 0xAB));

    whenModalOpens([](QDialog& dialog) {
        EXPECT_EQ(findControlAs<QLabel>(&dialog, 1026)->text(), "Xor");
        findControlAs<QLineEdit>(&dialog, 1025)->setText("255");
        findControlAs<QPushButton>(&dialog, 1)->click();
    });
    EXPECT_TRUE(dialogs::runXorBuffer(nullptr, image, 16));
    EXPECT_EQ(image.bytes(), std::vector<std::uint8_t>(16, 0x54));
    EXPECT_TRUE(image.marked(3));

    whenModalOpens([](QDialog& dialog) {
        findControlAs<QLineEdit>(&dialog, 1025)->setText("0");
        findControlAs<QPushButton>(&dialog, 2)->click();
    });
    EXPECT_FALSE(dialogs::runFillBuffer(nullptr, image, 16));
    EXPECT_EQ(image.bytes(), std::vector<std::uint8_t>(16, 0x54));
}

TEST(BufferDialog, ResultBoxesShowTheirCaptionsAndTexts) {
    const std::string digits = "123456789";
    host::ImageBuffer image;
    image.setData({digits.begin(), digits.end()});
    struct Shown {
        QString title, text;
    } crc, md5;
    auto capture = [](Shown& into) {
        whenModalOpens([&into](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_TRUE(box);
            into = {box->windowTitle(), box->text()};
            box->accept();
        });
    };
    capture(crc);
    dialogs::showCrc32(nullptr, image, 9);
    capture(md5);
    dialogs::showMd5(nullptr, image, 9);
    EXPECT_EQ(crc.title, "CRC32");
    // The value the program defines, named, and the one crc32, zlib and Python print.
    EXPECT_EQ(crc.text, "JAMCRC: 340BC6D9\nCRC-32: CBF43926 (as crc32, zlib and Python give)");
    EXPECT_EQ(md5.title, "MD5");
    EXPECT_EQ(md5.text, "25F9E794323B453885F5181F1B624D0B");

    platform::ScriptedMessageBoxes boxes;
    platform::ScopedMessageBoxService scope(&boxes);
    dialogs::showCheckSum(image, 9);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Check sum (the bytes added up, 16 bits): 01DD");
    EXPECT_EQ(boxes.shown()[0].flags, 0u);
}
