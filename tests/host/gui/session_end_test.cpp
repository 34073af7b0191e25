// The program ended from outside: a stop signal through the self-pipe ends
// the event loop with 128 + N after the board's power-down, also in the
// middle of a device command (cancelled at its next step); a busy board is
// told in a box and nothing is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>

#include "frame_bed.h"
#include "quorvel/gui/qt_message_box.h"
#include "quorvel/gui/session_end.h"
#include "quorvel/platform/process_lock.h"
#include "quorvel/resources/ids.h"

namespace quorvel::testing {
namespace {

using namespace quorvel::resources;

// Runs the event loop with first() queued; its exit status, or -1 when the
// program did not end by itself (a guard, not a measure: the path under test
// ends the loop at once).
int runLoop(const std::function<void()>& first)
{
    QTimer::singleShot(0, first);
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&stuck] {
        stuck = true;
        QCoreApplication::exit(-1);
    });
    guard.start(30000);
    const int status = QApplication::exec();
    return stuck ? -1 : status;
}

void supportAll(FrameBed& bed)
{
    for (int code = 2; code <= 11; ++code) bed.module->supported[code] = 1;
}

TEST(SessionEnd, AStopSignalOutsideACommandPowersTheBoardDownAndQuitsWith128PlusIt)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        FrameBed bed;
        supportAll(bed);
        gui::CMainFrame& f = bed.open();
        const gui::SessionEnd sessionEnd(f);
        bed.driver->lastBdport = -1;
        const int calls = bed.driver->bdportCalls;
        EXPECT_EQ(runLoop([signal] { std::raise(signal); }), 128 + signal);
        EXPECT_TRUE(f.ending());
        EXPECT_GT(bed.driver->bdportCalls, calls);
        EXPECT_EQ(bed.driver->lastBdport, 0x0000) << "the driver's reset word";
    }
}

TEST(SessionEnd, ASignalDuringAWriteCancelsItThenPowersDownAndASecondOneChangesNothing)
{
    FrameBed bed;
    supportAll(bed);
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_WRITE;
    s.script[0] = {kCallProgress, 32768, QV_PROGRESS_START, nullptr, 0, nullptr};
    s.script[1] = {kCallProgress, 8192, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[2] = {kCallProgress, 16384, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[3] = {kCallProgress, 0, QV_PROGRESS_END, nullptr, 0, nullptr};
    s.scriptLength = 4;
    gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=0\n"));
    bed.editor().SetByte(0, 0x00); // a byte to program: the fixture's chip reads blank
    const gui::SessionEnd sessionEnd(f);
    int writes = 0;
    const int status = runLoop([&] {
        // Both wait in the pipe until the first step lets events in.
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        bed.driver->lastBdport = -1;
        writes = f.runCommand(kIdDeviceWrite) ? 1 : 0;
    });
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(status, 128 + SIGHUP) << "the first signal is the one told";
    EXPECT_EQ(s.script[1].result, 1) << "the step saw the cancel";
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write cancelled at 25%"));
    EXPECT_EQ(bed.driver->lastBdport, 0x0000) << "powered down after the command";
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
    // Ending: no further command starts.
    const auto commands = bed.module.commands();
    f.runCommand(kIdDeviceRead);
    EXPECT_EQ(bed.module.commands(), commands);
}

// A signal during Write's check of the chip: the check's read ends at its
// next step, and not one byte is written.
TEST(SessionEnd, ASignalDuringTheWritesCheckStopsItBeforeItsFirstPulse)
{
    FrameBed bed;
    supportAll(bed);
    auto& s = *bed.module;
    s.scriptCommand = QV_CMD_READ;
    s.script[0] = {kCallProgress, 32768, QV_PROGRESS_START, nullptr, 0, nullptr};
    s.script[1] = {kCallProgress, 8192, QV_PROGRESS_STEP, nullptr, 0, nullptr};
    s.script[2] = {kCallProgress, 0, QV_PROGRESS_END, nullptr, 0, nullptr};
    s.scriptLength = 3;
    gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=0\n"));
    bed.editor().SetByte(0, 0x00); // a byte to program: the fixture's chip reads blank
    const gui::SessionEnd sessionEnd(f);
    const std::size_t before = bed.module.commands().size();
    const int status = runLoop([&] {
        std::raise(SIGTERM);
        bed.driver->lastBdport = -1;
        f.runCommand(kIdDeviceWrite);
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(s.script[1].result, 1) << "the check's step saw the cancel";
    const auto commands = bed.module.commands();
    EXPECT_EQ(std::vector<int>(commands.begin() + long(before), commands.end()), std::vector<int>{QV_CMD_READ})
        << "nothing written after the check";
    EXPECT_EQ(f.paneText(kPaneMessage), QStringLiteral("Write cancelled at 25%"))
        << f.paneText(kPaneMessage).toStdString();
    EXPECT_EQ(bed.driver->lastBdport, 0x0000) << "powered down after the command";
    EXPECT_TRUE(bed.messages().empty()) << ::testing::PrintToString(bed.messages());
}

// A real box on the screen when the signal comes: answered as Escape
// answers it, so the write is not confirmed and never starts.
TEST(SessionEnd, AQuestionOnTheScreenIsAnsweredNoAndTheProgramEnds)
{
    FrameBed bed;
    supportAll(bed);
    gui::CMainFrame& f = bed.open(fixtureIni("[options]\nconformation=1\n"));
    gui::QtMessageBoxService realBoxes;
    const platform::ScopedMessageBoxService useRealBoxes(&realBoxes);
    const gui::SessionEnd sessionEnd(f);
    const int status = runLoop([&] {
        std::raise(SIGTERM);  // read by the box's own event loop
        bed.driver->lastBdport = -1;
        f.runCommand(kIdDeviceWrite);
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    const auto commands = bed.module.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), QV_CMD_WRITE), 0) << "written without an answer";
    EXPECT_EQ(bed.driver->lastBdport, 0x0000);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SessionEnd, ABusyBoardIsToldInABoxAndTheCommandDoesNotRun)
{
    FrameBed bed;
    supportAll(bed);
    gui::CMainFrame& f = bed.open(fixtureIni() + "[port]\naccess=sim\n[board]\nstore=chips\n");
    platform::ProcessLock holder;
    ASSERT_EQ(holder.take(platform::folderLockPlace(bed.folder.file("chips"), "board.lock"), "quorvel-cli write"),
              platform::ProcessLock::Status::Held);
    const auto before = bed.module.commands();
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_EQ(bed.module.commands(), before) << "the module was called";
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_EQ(bed.messages()[0], "The board is busy: quorvel-cli write (process " + std::to_string(::getpid()) +
                                     ") is using it.\r\nTry again when it has finished.");

    holder.release();
    bed.boxes.clear();
    ASSERT_TRUE(f.runCommand(kIdDeviceRead));
    EXPECT_EQ(bed.module.commands().size(), before.size() + 1);
}

} // namespace
} // namespace quorvel::testing
