// Reading an ini file: sections, keys, integers and defaults.
#include <gtest/gtest.h>

#include "quorvel/platform/profile.h"
#include "temp_folder.h"

namespace {

using quorvel::platform::ProfileStore;
using quorvel::testing::TempFolder;

struct ReadCase {
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default "<def>"
};

const ReadCase kReadCases[] = {
    {"plain", "[main]\ndriver=portlatch.so\n", "main", "driver", "portlatch.so"},
    {"CR LF line ends", "[main]\r\ndriver=a.so\r\nport=888\r\n", "main", "driver", "a.so"},
    {"no final newline", "[main]\ndriver=a.so", "main", "driver", "a.so"},
    {"section in other case", "[MAIN]\ndriver=a.so\n", "main", "driver", "a.so"},
    {"key in other case", "[main]\nDRIVER=a.so\n", "Main", "driver", "a.so"},
    {"blanks around = and brackets", "  [ main ]  \n  driver  =  a b.so  \n", "main", "driver", "a b.so"},
    {"first duplicate section wins", "[main]\ndriver=first\n[main]\ndriver=second\n", "main", "driver", "first"},
    {"later duplicate section is ignored", "[main]\nport=1\n[main]\ndriver=second\n", "main", "driver", nullptr},
    {"first duplicate key wins", "[main]\ndriver=first\ndriver=second\n", "main", "driver", "first"},
    {"key of another section", "[options]\ndriver=x\n[main]\nport=1\n", "main", "driver", nullptr},
    {"key before any section", "driver=x\n[main]\n", "main", "driver", nullptr},
    {"comment line", "[main]\n;driver=x\n", "main", "driver", nullptr},
    {"line without =", "[main]\ndriver\n", "main", "driver", nullptr},
    {"empty value is not missing", "[main]\ndriver=\n", "main", "driver", ""},
    {"= inside the value", "[main]\ndriver=a=b\n", "main", "driver", "a=b"},
    {"missing file section", "", "main", "driver", nullptr},
    {"prefix of a key does not match", "[main]\ndriverx=1\n", "main", "driver", nullptr},
    {"bytes above 127 kept", "[main]\ndriver=\xE4\xF6\n", "main", "driver", "\xE4\xF6"},
    {"double quotes around the value go", "[main]\ndriver=\"/opt/q/portlatch.so\"\n", "main", "driver",
     "/opt/q/portlatch.so"},
    {"single quotes around the value go", "[main]\ndriver = ' a.so '\n", "main", "driver", " a.so "},
    {"quotes inside the value stay", "[main]\ndriver=a \"b\" c\n", "main", "driver", "a \"b\" c"},
    {"unmatched quotes stay", "[main]\ndriver=\"a.so'\n", "main", "driver", "\"a.so'"},
    {"a lone quote stays", "[main]\ndriver=\"\n", "main", "driver", "\""},
    {"empty quotes are an empty value", "[main]\ndriver=\"\"\n", "main", "driver", ""},
    // An editor's UTF-8 byte-order mark once hid the first section.
    {"byte-order mark before the first section", "\xEF\xBB\xBF[port]\naccess=sim\n", "port", "access", "sim"},
    {"byte-order mark with CR LF", "\xEF\xBB\xBF[modules]\r\n1=UVEPROM\r\n", "modules", "1", "UVEPROM"},
    {"byte-order mark before a key of no section", "\xEF\xBB\xBF" "access=sim\n[port]\n", "port", "access", nullptr},
    {"a mark elsewhere is part of the text", "[main]\ndriver=\xEF\xBB\xBF" "a\n", "main", "driver", "\xEF\xBB\xBF" "a"},
};

TEST(ProfileRead, StringsFollowPrivateProfileRules) {
    TempFolder folder;
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        ProfileStore profile(folder.write("quorvel.ini", c.file));
        EXPECT_EQ(profile.getString(c.section, c.key, "<def>"), c.expected ? c.expected : "<def>");
    }
}

TEST(ProfileRead, MissingFileGivesDefaults) {
    TempFolder folder;
    ProfileStore profile(folder.file("none.ini"));
    EXPECT_EQ(profile.getString("main", "driver", "d"), "d");
    EXPECT_EQ(profile.getInt("main", "port", 888), 888);
}

TEST(ProfileRead, DirectoryInPlaceOfTheFileGivesDefaults) {
    TempFolder folder;
    ProfileStore profile(folder.path());
    EXPECT_EQ(profile.getInt("main", "port", 888), 888);
}

TEST(ProfileRead, VeryLongValueIsReadWhole) {
    TempFolder folder;
    const std::string value(1 << 20, 'v');
    ProfileStore profile(folder.write("quorvel.ini", "[main]\r\nmoduledir=" + value + "\r\n"));
    EXPECT_EQ(profile.getString("main", "moduledir", ""), value);
}

struct IntCase {
    const char* value;
    int expected;
};

const IntCase kIntCases[] = {
    {"888", 888},       {"0x10", 0},      {"abc", 0},       {"12abc", 12},
    {"-5", -5},         {"+7", 7},        {"", 0},          {"  42  ", 42},
    {"16777215", 16777215}, {"4294967297", 1}, {"-", 0},    {"1 2", 1},
    {"257", 257},       {"0777", 777},    {"\"632\"", 632},  {"'956'", 956},
};

TEST(ProfileRead, IntegersAreDecimal) {
    TempFolder folder;
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.value);
        ProfileStore profile(folder.write("quorvel.ini", std::string("[main]\nport=") + c.value + "\n"));
        EXPECT_EQ(profile.getInt("main", "port", -99), c.expected);
    }
}

TEST(ProfileRead, MissingIntegerGivesDefault) {
    TempFolder folder;
    ProfileStore profile(folder.write("quorvel.ini", "[main]\nother=1\n"));
    EXPECT_EQ(profile.getInt("main", "port", 888), 888);
    EXPECT_EQ(profile.getInt("Settings", "X", -1), -1);
}

TEST(ProfileRead, EveryReadSeesTheFileAsItIsNow) {
    TempFolder folder;
    ProfileStore reader(folder.write("quorvel.ini", "[main]\nport=1\n"));
    ProfileStore writer(reader.path());
    ASSERT_TRUE(writer.writeInt("main", "port", 2));
    EXPECT_EQ(reader.getInt("main", "port", 0), 2);
}

} // namespace
