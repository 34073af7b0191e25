#include <gtest/gtest.h>

#include "quorvel/dialogs/dialog_template.h"

using namespace quorvel::dialogs;

TEST(DialogTemplate, BytesOfATemplateWithCaptionAndFont) {
    DialogTemplateHeader h;
    h.style = 0x10C80040;
    h.exStyle = 1;
    h.x = 0;
    h.y = 0;
    h.cx = 120;
    h.cy = 35;
    h.caption = "Ab";
    h.fontSize = 8;
    h.faceName = "MS";
    const std::vector<std::uint8_t> expected = {
        0x40, 0x00, 0xC8, 0x10,  // style
        0x01, 0x00, 0x00, 0x00,  // extended style
        0x00, 0x00,              // no controls in the template
        0x00, 0x00, 0x00, 0x00,  // x, y
        0x78, 0x00, 0x23, 0x00,  // cx 120, cy 35
        0x00, 0x00,              // menu
        0x00, 0x00,              // window class
        'A',  0x00, 'b',  0x00, 0x00, 0x00,  // caption
        0x08, 0x00,                          // font size
        'M',  0x00, 'S',  0x00, 0x00, 0x00,  // face name
    };
    EXPECT_EQ(buildDialogTemplate(h), expected);
}

TEST(DialogTemplate, SizeIs28PlusTwicePerCharacterAndRoundTrips) {
    struct Case {
        const char* caption;
        const char* face;
    } const cases[] = {{"", ""}, {"Advanced Options", "MS Sans Serif"}, {"x", "DejaVu Sans"}, {"\xC3\xA4", "A"}};
    for (const auto& c : cases) {
        DialogTemplateHeader h;
        h.style = 0x10C80040;
        h.cx = -3;  // 16-bit fields keep their bits
        h.caption = c.caption;
        h.faceName = c.face;
        h.fontSize = 0xFFF8;
        const auto block = buildDialogTemplate(h);
        EXPECT_EQ(block.size(), 28 + 2 * h.caption.size() + 2 * h.faceName.size()) << c.caption;
        const auto back = parseDialogTemplate(block.data(), block.size());
        ASSERT_TRUE(back) << c.caption;
        EXPECT_EQ(back->caption, h.caption);
        EXPECT_EQ(back->faceName, h.faceName);
        EXPECT_EQ(back->cx, -3);
        EXPECT_EQ(back->fontSize, 0xFFF8);
        // A block cut anywhere does not parse.
        EXPECT_FALSE(parseDialogTemplate(block.data(), block.size() - 1));
    }
}
