// The progress protocol of the services over a recording progress window.
#include <gtest/gtest.h>

#include "quorvel/host/services.h"
#include "quorvel/platform/message_box.h"
#include "recording_progress.h"

namespace {

using namespace quorvel::host;
using quorvel::testing::RecordingProgress;
using Kind = RecordingProgress::Kind;
using Event = RecordingProgress::Event;

class ProgressProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        cb.size = 32768;
        setServiceControlBlock(&cb);
        setServiceProgressUi(&ui);
    }
    void TearDown() override {
        setServiceProgressUi(nullptr);
        setServiceControlBlock(nullptr);
    }
    ControlBlock cb{};
    RecordingProgress ui;
};

TEST_F(ProgressProtocol, StartThenStepAtTheEndClosesAtOnce) {
    EXPECT_EQ(serviceProgress(100, QV_PROGRESS_START), 0);
    EXPECT_TRUE(progressOpen());
    EXPECT_EQ(serviceProgress(100, QV_PROGRESS_STEP), 0);
    EXPECT_FALSE(progressOpen());
    EXPECT_EQ(ui.events(), (std::vector<Event>{{Kind::Open, 100}, {Kind::Close, 0}}));
}

TEST_F(ProgressProtocol, StepWithoutStartOpensWithTheChipSize) {
    EXPECT_EQ(serviceProgress(50, QV_PROGRESS_STEP), 0);
    EXPECT_EQ(progressEnd(), 32768u);
    EXPECT_EQ(ui.events(), (std::vector<Event>{{Kind::Open, 32768}, {Kind::Step, 50}}));
}

TEST_F(ProgressProtocol, AStepAtTheTotalClosesAndTheNextOneOpensAgain) {
    serviceProgress(32768, QV_PROGRESS_STEP);  // opens with 32768 and closes
    EXPECT_FALSE(progressOpen());
    serviceProgress(512, QV_PROGRESS_STEP);
    EXPECT_TRUE(progressOpen());
    EXPECT_EQ(ui.events(), (std::vector<Event>{{Kind::Open, 32768},
                                               {Kind::Close, 0},
                                               {Kind::Open, 32768},
                                               {Kind::Step, 512}}));
}

TEST_F(ProgressProtocol, StartWhileOpenClosesTheOldWindowFirst) {
    serviceProgress(10, QV_PROGRESS_START);
    serviceProgress(20, QV_PROGRESS_START);
    EXPECT_EQ(progressEnd(), 20u);
    EXPECT_EQ(ui.events(), (std::vector<Event>{{Kind::Open, 10}, {Kind::Close, 0}, {Kind::Open, 20}}));
}

TEST_F(ProgressProtocol, EndClosesOnlyAnOpenWindow) {
    EXPECT_EQ(serviceProgress(0, QV_PROGRESS_END), 0);
    EXPECT_TRUE(ui.events().empty());
    serviceProgress(10, QV_PROGRESS_START);
    EXPECT_EQ(serviceProgress(0, QV_PROGRESS_END), 0);
    EXPECT_FALSE(progressOpen());
    EXPECT_EQ(progressEnd(), 0u);
}

TEST_F(ProgressProtocol, OtherKindsDoNothingAndOnlyTheLow16BitsCount) {
    EXPECT_EQ(serviceProgress(5, 3), 0);
    EXPECT_EQ(serviceProgress(5, -1), 0);
    EXPECT_TRUE(ui.events().empty());
    EXPECT_EQ(serviceProgress(77, 0x10000 | QV_PROGRESS_START), 0);
    EXPECT_EQ(progressEnd(), 77u);
    EXPECT_EQ(serviceProgress(7, 0x7FFF0000 | QV_PROGRESS_STEP), 0);
    EXPECT_EQ(ui.events().back(), (Event{Kind::Step, 7}));
}

TEST_F(ProgressProtocol, AStepReportsTheUsersCancel) {
    ui.cancelAtStep(3);
    serviceProgress(100, QV_PROGRESS_START);
    EXPECT_EQ(serviceProgress(10, QV_PROGRESS_STEP), 0);
    EXPECT_EQ(serviceProgress(20, QV_PROGRESS_STEP), 0);
    EXPECT_EQ(serviceProgress(30, QV_PROGRESS_STEP), 1);
    EXPECT_TRUE(progressOpen());  // the module closes it, or the host does
}

TEST(ProgressWithoutWindow, TheProtocolStillRunsAndNeverCancels) {
    ControlBlock cb{};
    cb.size = 8;
    setServiceControlBlock(&cb);
    setServiceProgressUi(nullptr);
    EXPECT_EQ(serviceProgress(4, QV_PROGRESS_STEP), 0);
    EXPECT_TRUE(progressOpen());
    EXPECT_EQ(serviceProgress(8, QV_PROGRESS_STEP), 0);
    EXPECT_FALSE(progressOpen());
    setServiceControlBlock(nullptr);
}

// Remembers whether a progress window was open when each box appeared.
class BoxesSeeingProgress : public quorvel::platform::ScriptedMessageBoxes {
public:
    int show(std::string_view text, unsigned flags) override {
        progressOpenAtShow.push_back(progressOpen());
        return ScriptedMessageBoxes::show(text, flags);
    }
    std::vector<bool> progressOpenAtShow;
};

TEST_F(ProgressProtocol, ShowResultClosesTheWindowBeforeItsBoxAndMessageDoesNot) {
    BoxesSeeingProgress boxes;
    quorvel::platform::ScopedMessageBoxService scoped(&boxes);
    serviceProgress(100, QV_PROGRESS_START);
    serviceMessage(QV_MB_OK, "still %s", "open");
    EXPECT_TRUE(progressOpen());
    ShowResult("Read error: %X", 0x105);
    EXPECT_FALSE(progressOpen());
    EXPECT_EQ(boxes.progressOpenAtShow, (std::vector<bool>{true, false}));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Read error: 105");
    EXPECT_EQ(boxes.shown()[1].flags, unsigned(QV_MB_OK));
}

} // namespace
