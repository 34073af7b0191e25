// The message service: printf rules, 255 characters at most, the box's flags
// and the button pressed.
#include <gtest/gtest.h>

#include <string>

#include "quorvel/host/services.h"
#include "quorvel/platform/message_box.h"

namespace {

using namespace quorvel::host;
using quorvel::platform::ScopedMessageBoxService;
using quorvel::platform::ScriptedMessageBoxes;

class MessageService : public ::testing::Test {
protected:
    ScriptedMessageBoxes boxes;
    ScopedMessageBoxService scoped{&boxes};
};

TEST_F(MessageService, FormatsByPrintfRules) {
    serviceMessage(QV_MB_ICONSTOP, "%s at %06X: %i%%", "fail", 0x1F, -3);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "fail at 00001F: -3%");
    EXPECT_EQ(boxes.shown()[0].flags, unsigned(QV_MB_ICONSTOP));
}

TEST_F(MessageService, CutsTextsTo255Characters) {
    const struct {
        std::size_t length;
        std::size_t shown;
    } cases[] = {{0, 0}, {254, 254}, {255, 255}, {256, 255}, {1000, 255}};
    for (const auto& c : cases) {
        boxes.clear();
        const std::string text(c.length, 'x');
        serviceMessage(QV_MB_OK, "%s", text.c_str());
        ShowResult("%s", text.c_str());
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.shown()[0].text.size(), c.shown) << c.length;
        EXPECT_EQ(boxes.shown()[1].text.size(), c.shown) << c.length;
    }
}

TEST_F(MessageService, ReturnsTheButtonPressed) {
    boxes.answer(QV_IDNO);
    EXPECT_EQ(serviceMessage(0x24, "Again?"), QV_IDNO);
    EXPECT_EQ(serviceMessage(0x24, "Again?"), QV_IDYES);  // the scripted default for Yes/No
    boxes.answer(QV_IDCANCEL);
    EXPECT_EQ(serviceMessage(0x41, "Insert chip"), QV_IDCANCEL);
    EXPECT_EQ(boxes.shown()[0].flags, 0x24u);
    EXPECT_EQ(boxes.shown()[2].flags, 0x41u);
}

TEST_F(MessageService, ShowResultAlwaysHasAnOkButton) {
    ShowResult("ID: %08X", 0xABu);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "ID: 000000AB");
    EXPECT_EQ(boxes.shown()[0].flags, unsigned(QV_MB_OK));
}

} // namespace
