// The Qt side of the platform: message box flags and answers, texts, and
// the program refusing to start without a display.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include "quorvel/gui/qt_message_box.h"
#include "quorvel/module_abi.h"

using namespace quorvel::gui;

namespace {

TEST(QtMessageBoxes, FlagsGiveButtonsAndIcons)
{
    using B = QMessageBox;
    EXPECT_EQ(buttonsFor(QV_MB_OK), B::StandardButtons(B::Ok));
    EXPECT_EQ(buttonsFor(QV_MB_OKCANCEL | QV_MB_ICONQUESTION), B::Ok | B::Cancel);
    EXPECT_EQ(buttonsFor(QV_MB_ABORTRETRYIGNORE), B::Abort | B::Retry | B::Ignore);
    EXPECT_EQ(buttonsFor(QV_MB_YESNOCANCEL), B::Yes | B::No | B::Cancel);
    EXPECT_EQ(buttonsFor(0x24), B::Yes | B::No);
    EXPECT_EQ(buttonsFor(QV_MB_RETRYCANCEL), B::Retry | B::Cancel);
    EXPECT_EQ(iconFor(0x24), B::Question);
    EXPECT_EQ(iconFor(0x10), B::Critical);
    EXPECT_EQ(iconFor(0x30), B::Warning);
    EXPECT_EQ(iconFor(0x40), B::Information);
    EXPECT_EQ(iconFor(0x01), B::NoIcon);
}

TEST(QtMessageBoxes, ButtonsGiveTheirAnswers)
{
    using B = QMessageBox;
    const std::pair<B::StandardButton, int> table[] = {
        {B::Ok, 1}, {B::Cancel, 2}, {B::Abort, 3}, {B::Retry, 4}, {B::Ignore, 5}, {B::Yes, 6}, {B::No, 7}};
    for (const auto& [button, number] : table) EXPECT_EQ(answerOfButton(button), number);
}

TEST(QtMessageBoxes, TextBreaksLinesAndDropsLeadingControlCharacters)
{
    EXPECT_EQ(messageBoxText("Error Write 105\r\nAddress:00001234 byte:5A"),
              QStringLiteral("Error Write 105\nAddress:00001234 byte:5A"));
    EXPECT_EQ(messageBoxText("\x03" "Chip ID: 1E"), QStringLiteral("Chip ID: 1E"));
    EXPECT_EQ(messageBoxText("plain"), QStringLiteral("plain"));
}

TEST(QtMessageBoxes, AShownBoxHasTheCaptionTheButtonsAndAnswersAsTheClickedButton)
{
    QtMessageBoxService service;
    QString caption, text;
    Qt::TextFormat format = Qt::RichText;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The person: looks at the box as soon as it is up and presses No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        buttons = box->standardButtons();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(service.show("Erase <b>all</b>?\r\nSure", QV_MB_YESNO | QV_MB_ICONQUESTION), QV_IDNO);
    EXPECT_EQ(caption, QStringLiteral("Quorvel"));
    EXPECT_EQ(text, QStringLiteral("Erase <b>all</b>?\nSure"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndFails)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVEL_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("display"))) << err.toStdString();

    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97531")); // nobody listens there
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVEL_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardError()).trimmed().count(QLatin1Char('\n')), 0);
}

} // namespace
