#include <gtest/gtest.h>

#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"

namespace {

using namespace quorvel::platform;

TEST(MessageBoxService, FirstButtonOfEachButtonSet) {
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {QV_MB_OK, QV_IDOK},
        {QV_MB_OKCANCEL | QV_MB_ICONINFORMATION, QV_IDOK},
        {QV_MB_ABORTRETRYIGNORE, QV_IDABORT},
        {QV_MB_YESNOCANCEL, QV_IDYES},
        {QV_MB_YESNO | QV_MB_ICONQUESTION, QV_IDYES},
        {QV_MB_RETRYCANCEL, QV_IDRETRY},
        {QV_MB_ICONSTOP, QV_IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(firstButton(c.flags), c.answer);
        ScriptedMessageBoxes boxes;
        ScopedMessageBoxService installed(&boxes);
        EXPECT_EQ(messageBox("?", c.flags), c.answer);
    }
}

TEST(MessageBoxService, ScriptedBoxesRecordAndAnswerInTurn) {
    ScriptedMessageBoxes boxes;
    ScopedMessageBoxService installed(&boxes);
    boxes.answer(QV_IDCANCEL);
    boxes.answer(QV_IDNO);
    EXPECT_EQ(messageBox("first", QV_MB_OKCANCEL), QV_IDCANCEL);
    EXPECT_EQ(messageBox("second", QV_MB_YESNO), QV_IDNO);
    EXPECT_EQ(messageBox("third"), QV_IDOK); // queue empty: the default
    ASSERT_EQ(boxes.count(), 3u);
    EXPECT_EQ(boxes.shown()[1].text, "second");
    EXPECT_EQ(boxes.shown()[1].flags, unsigned(QV_MB_YESNO));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(MessageBoxService, ScopedServiceRestoresThePreviousOne) {
    ScriptedMessageBoxes outer, inner;
    ScopedMessageBoxService a(&outer);
    {
        ScopedMessageBoxService b(&inner);
        messageBox("inner");
    }
    messageBox("outer");
    EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner"});
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(MessageBoxService, WithoutAServiceAnswersTheFirstButton) {
    ScopedMessageBoxService none(nullptr);
    EXPECT_EQ(messageBox("to stderr", QV_MB_YESNO), QV_IDYES);
}

} // namespace
