#include <gtest/gtest.h>

#include "quorvel/platform/text_case.h"

namespace {

using quorvel::platform::equalsNoCase;
using quorvel::platform::lowerCase;
using quorvel::platform::upperCase;

TEST(TextCase, EqualsNoCaseFoldsAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"WrAlg", "wralg", true},
        {"UVEPROM", "uveprom", true},
        {"AT27C256R", "at27c256r", true},
        {"", "", true},
        {"27C256", "27C2560", false}, // lengths differ
        {"27C256", "27C257", false},
        {"@[`{", "`{@[", false},      // the neighbours of the letters are not letters
        {"\xC9T\xC9", "\xE9T\xE9", false}, // bytes above 0x7F are compared as they are
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(equalsNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(TextCase, LowerAndUpperChangeOnlyLetters) {
    EXPECT_EQ(lowerCase("PPdev-2 [Z]"), "ppdev-2 [z]");
    EXPECT_EQ(upperCase("jedecflash_a@z{"), "JEDECFLASH_A@Z{");
    EXPECT_EQ(upperCase("\xE9"), "\xE9");
}

} // namespace
