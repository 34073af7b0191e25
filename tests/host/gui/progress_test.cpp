// The progress popup: caption percentages, modality, cancel by Esc and by a
// button release over Cancel, the stored and restored position; and the
// popup inside a real device command.
#include "frame_bed.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "case_name.h"
#include "quorvel/gui/progress_popup.h"
#include "quorvel/platform/profile.h"
#include "quorvel/resources/ids.h"

using namespace quorvel;
using quorvel::gui::CProgressPopup;
using quorvel::testing::FrameBed;
using quorvel::testing::TempFolder;

namespace {

struct PopupBed {
    TempFolder folder;
    platform::ProfileStore profile{folder.file("quorvel.ini")};
    QWidget owner;
    CProgressPopup popup{&owner, &profile};

    PopupBed()
    {
        owner.setGeometry(100, 100, 400, 300);
        owner.show();
        FrameBed::settle();
    }
};

struct CaptionCase {
    const char* what;
    std::uint32_t total;
    std::vector<std::pair<std::uint32_t, const char*>> steps;
};

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, ShowsThePercentageOnceItReachesOne)
{
    const CaptionCase& c = GetParam();
    PopupBed bed;
    bed.popup.open(c.total);
    ASSERT_NE(bed.popup.window(), nullptr);
    EXPECT_EQ(bed.popup.window()->windowTitle(), QStringLiteral("Progress"));
    for (const auto& [position, caption] : c.steps) {
        EXPECT_FALSE(bed.popup.step(position));
        EXPECT_EQ(bed.popup.window()->windowTitle(), QString::fromLatin1(caption)) << c.what << " at " << position;
        EXPECT_EQ(bed.popup.bar()->value(), int(position));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Caption, ::testing::Values(
    CaptionCase{"range 0 to 200", 200, {{1, "Progress"}, {2, "Progress [1%]"}, {199, "Progress [99%]"}}},
    CaptionCase{"empty range", 0, {{0, "Progress"}, {5, "Progress"}}},
    // 32-bit products would overflow: 30000000 x 100
    CaptionCase{"large chip", 32000000, {{30000000, "Progress [93%]"}}}), quorvel::test::CaseName());

TEST(ProgressPopup, LayoutKeepsTenPixelMargins)
{
    PopupBed bed;
    bed.popup.open(100);
    QWidget* w = bed.popup.window();
    const QRect text = bed.popup.textArea()->geometry();
    const QRect button = bed.popup.cancelButton()->geometry();
    const QRect bar = bed.popup.bar()->geometry();
    EXPECT_EQ(text.topLeft(), QPoint(10, 10));
    EXPECT_EQ(text.width(), 390);
    EXPECT_EQ(button.right(), text.right());
    EXPECT_EQ(button.top(), text.bottom() + 1 + 10);
    EXPECT_EQ(bar.left(), 10);
    EXPECT_EQ(bar.right() + 1, button.left() - 10);
    EXPECT_EQ(bar.top(), button.top() + 2);
    EXPECT_EQ(w->width(), 410);
    EXPECT_EQ(w->height(), button.bottom() + 1 + 10);
    EXPECT_EQ(bed.popup.cancelButton()->text(), QStringLiteral(" Cancel "));
    EXPECT_TRUE(bed.popup.textArea()->text().isEmpty());
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("10")), bed.popup.cancelButton());
}

TEST(ProgressPopup, EscDuringAStepCancelsAndTheOwnerStaysDisabledUntilClose)
{
    PopupBed bed;
    bed.popup.open(100);
    EXPECT_FALSE(bed.owner.isEnabled());
    EXPECT_TRUE(bed.popup.modal());
    EXPECT_FALSE(bed.popup.step(10));

    // Typed before the step: seen by the step's pumping.
    QCoreApplication::postEvent(bed.popup.window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(bed.popup.step(20));
    EXPECT_EQ(bed.popup.window(), nullptr); // the window is gone, the object lives
    EXPECT_TRUE(bed.popup.isOpen());
    EXPECT_FALSE(bed.owner.isEnabled());
    EXPECT_TRUE(bed.popup.step(30)); // stays cancelled
    EXPECT_FALSE(bed.owner.isEnabled());

    bed.popup.close();
    EXPECT_TRUE(bed.owner.isEnabled());
    EXPECT_FALSE(bed.popup.isOpen());
    // After a cancel the position is not stored.
    EXPECT_EQ(bed.profile.getInt("Settings", "X", -7), -7);
}

TEST(ProgressPopup, AButtonReleaseOverCancelCancelsWhoeverReceivesIt)
{
    PopupBed bed;
    bed.popup.open(100);
    QPushButton* button = bed.popup.cancelButton();
    const QPoint global = button->mapToGlobal(button->rect().center());
    // Delivered to the (disabled) owner, never to the button.
    QCoreApplication::postEvent(&bed.owner, new QMouseEvent(QEvent::MouseButtonRelease, bed.owner.mapFromGlobal(global),
                                                            global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    EXPECT_TRUE(bed.popup.step(1));

    PopupBed other;
    other.popup.open(100);
    const QPoint outside = other.popup.window()->mapToGlobal(QPoint(2, 2));
    QCoreApplication::postEvent(&other.owner, new QMouseEvent(QEvent::MouseButtonRelease, other.owner.mapFromGlobal(outside),
                                                              outside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    EXPECT_FALSE(other.popup.step(1));
}

// The client area's corner is what is stored and what is restored, so the
// popup stays where the user left it however tall the window manager's frame.
TEST(ProgressPopup, PositionIsStoredOnCloseAndRestoredWhenOnScreen)
{
    PopupBed bed;
    bed.popup.open(100);
    QWidget* w = bed.popup.window();
    w->setGeometry(QRect(QPoint(123, 45), w->size()));
    bed.popup.close();
    EXPECT_EQ(bed.profile.getInt("Settings", "X", -1), 123);
    EXPECT_EQ(bed.profile.getInt("Settings", "Y", -1), 45);

    bed.popup.open(100);
    EXPECT_EQ(bed.popup.window()->geometry().topLeft(), QPoint(123, 45));
    bed.popup.close();
}

TEST(ProgressPopup, FiveRunsLeaveThePopupWhereItWas)
{
    PopupBed bed;
    std::vector<QPoint> clients, frames;
    for (int run = 0; run < 5; ++run) {
        bed.popup.open(100);
        FrameBed::settle();
        QWidget* w = bed.popup.window();
        ASSERT_NE(w, nullptr);
        clients.push_back(w->geometry().topLeft());
        frames.push_back(w->frameGeometry().topLeft());
        EXPECT_FALSE(bed.popup.step(50));
        bed.popup.close();
        EXPECT_EQ(QPoint(bed.profile.getInt("Settings", "X", -1), bed.profile.getInt("Settings", "Y", -1)),
                  clients.back())
            << "run " << run;
    }
    for (int run = 1; run < 5; ++run) {
        EXPECT_EQ(clients[size_t(run)], clients[0]) << "run " << run;
        EXPECT_EQ(frames[size_t(run)], frames[0]) << "run " << run;
    }
}

TEST(ProgressPopup, TheCloseButtonCancelsAsEscDoes)
{
    PopupBed bed;
    bed.popup.open(100);
    EXPECT_FALSE(bed.popup.step(10));
    // The window manager's close button arrives as a close request.
    QCoreApplication::postEvent(bed.popup.window(), new QCloseEvent);
    EXPECT_TRUE(bed.popup.step(20));
    EXPECT_EQ(bed.popup.window(), nullptr);
    EXPECT_TRUE(bed.popup.step(30)); // no new popup appears at the next step
    EXPECT_EQ(bed.popup.window(), nullptr);
    EXPECT_FALSE(bed.owner.isEnabled());
    bed.popup.close();
    EXPECT_TRUE(bed.owner.isEnabled());
    EXPECT_EQ(bed.profile.getInt("Settings", "X", -7), -7); // as after any cancel

    // Closed between steps (say while a module's message box is up): the next step reports it.
    PopupBed other;
    other.popup.open(100);
    EXPECT_FALSE(other.popup.window()->close());
    EXPECT_TRUE(other.popup.cancelled());
    EXPECT_TRUE(other.popup.step(40));
    EXPECT_EQ(other.popup.window(), nullptr);
    other.popup.close();
}

TEST(ProgressPopup, OffScreenPositionsCentreOverTheOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 10}, {screen.width(), 10}, {10, screen.height()}}) {
        PopupBed bed;
        bed.profile.writeInt("Settings", "X", x);
        bed.profile.writeInt("Settings", "Y", y);
        bed.popup.open(100);
        const QPoint centre = bed.popup.window()->geometry().center();
        EXPECT_LE((centre - bed.owner.frameGeometry().center()).manhattanLength(), 2) << x << "," << y;
        bed.popup.close();
    }
}

// Records whether the main window was enabled when each box appeared.
class EnabledAtMessage final : public platform::ScriptedMessageBoxes {
public:
    explicit EnabledAtMessage(QWidget*& window) : m_window(window) {}
    int show(std::string_view text, unsigned flags) override
    {
        enabled.push_back(m_window && m_window->isEnabled());
        return ScriptedMessageBoxes::show(text, flags);
    }
    std::vector<bool> enabled;

private:
    QWidget*& m_window;
};

TEST(ProgressPopup, InsideACommandEscCancelsAndTheWindowStaysDisabledUntilTheEnd)
{
    FrameBed bed;
    bed.module->supported[QV_CMD_READ] = 1;
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_READ;
    s.script[0] = {::kCallProgress, 100, QV_PROGRESS_START, nullptr, 0, nullptr};
    s.script[1] = {::kCallProgress, 10, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[2] = {::kCallMessage, QV_MB_OK, 0, "inside", 0, nullptr};
    s.script[3] = {::kCallProgress, 20, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[4] = {::kCallProgress, 0, QV_PROGRESS_END, nullptr, 0, nullptr};
    s.scriptLength = 5;
    gui::CMainFrame& f = bed.open();

    QWidget* window = &f;
    EnabledAtMessage boxes(window);
    platform::ScopedMessageBoxService scoped(&boxes);
    bed.host->profile().writeInt("Settings", "X", 5);
    QCoreApplication::postEvent(&f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(f.runCommand(resources::kIdDeviceRead));

    EXPECT_EQ(s.script[1].result, 1); // the first step saw the Esc
    EXPECT_EQ(s.script[3].result, 1);
    EXPECT_EQ(boxes.enabled, std::vector<bool>{false});
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(f.progress().isOpen());
    EXPECT_EQ(bed.host->profile().getInt("Settings", "X", -1), 5); // not stored after a cancel
}

} // namespace

namespace {

// Minimised alone, the window would leave a disabled main window and no
// Cancel: it goes down with the main window and comes back with it.
TEST(ProgressPopup, AMinimisedWindowComesBackWithTheMainWindow)
{
    PopupBed bed;
    bed.popup.open(100);
    bed.popup.EnterModal();
    QWidget* window = bed.popup.window();
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    FrameBed::settle();
    EXPECT_TRUE(bed.owner.isMinimized()) << "the main window goes down with it";
    bed.owner.showNormal();
    FrameBed::settle();
    EXPECT_FALSE(window->isMinimized()) << "and it comes back with the main window";
}

} // namespace
