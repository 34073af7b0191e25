// Serial numbers: each format's bytes at the right place, the numberings and
// formats a user types, and the shared counter that never repeats a number.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "quorvel/host/production.h"

namespace quorvel::host {
namespace {

std::string tempFolder() {
    char pattern[] = "/tmp/quorvel-serial-XXXXXX";
    return ::mkdtemp(pattern);
}

TEST(SerialFormat, EachFormatPutsItsBytesAtTheAddress) {
    struct Case {
        const char* format;
        std::uint64_t number;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"le16", 0x1234, {0x34, 0x12}},
        {"be16", 0x1234, {0x12, 0x34}},
        {"le32", 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {"be32", 0x12345678, {0x12, 0x34, 0x56, 0x78}},
        {"bcd4", 1234, {0x12, 0x34}},
        {"bcd8", 1234567, {0x01, 0x23, 0x45, 0x67}},
        {"ascii:6", 117, {'0', '0', '0', '1', '1', '7'}},
        {"ascii:1", 9, {'9'}},
    };
    for (const Case& c : cases) {
        const std::optional<SerialFormat> format = parseSerialFormat(c.format);
        ASSERT_TRUE(format) << c.format;
        const std::vector<std::uint8_t> image(16, 0xFF);
        const SerialNumbering numbering{5, 0, 1};
        const auto patched = withSerial(image, numbering, *format, c.number);
        ASSERT_TRUE(patched) << c.format;
        std::vector<std::uint8_t> expected = image;
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + 5);
        EXPECT_EQ(*patched, expected) << c.format;
    }
}

TEST(SerialFormat, ANumberTooLargeForItsFormatOrPlaceIsRefused) {
    EXPECT_FALSE(serialBytes(*parseSerialFormat("le16"), 0x10000));
    EXPECT_TRUE(serialBytes(*parseSerialFormat("le16"), 0xFFFF));
    EXPECT_FALSE(serialBytes(*parseSerialFormat("bcd4"), 10000));
    EXPECT_FALSE(serialBytes(*parseSerialFormat("ascii:3"), 1000));
    EXPECT_FALSE(serialBytes(*parseSerialFormat("be32"), 0x100000000ull));
    const std::vector<std::uint8_t> image(8, 0xFF);
    EXPECT_FALSE(withSerial(image, {7, 0, 1}, *parseSerialFormat("le16"), 1));  // one byte short
    EXPECT_TRUE(withSerial(image, {6, 0, 1}, *parseSerialFormat("le16"), 1));
    EXPECT_FALSE(withSerial(image, {9, 0, 1}, *parseSerialFormat("ascii:1"), 1));
}

TEST(SerialFormat, TheTypedFormsAreReadOrRefused) {
    for (const char* bad : {"", "le8", "ascii", "ascii:0", "ascii:21", "ascii:x", "LE16"})
        EXPECT_FALSE(parseSerialFormat(bad)) << bad;
    struct Case {
        const char* text;
        std::optional<SerialNumbering> numbering;
    };
    const Case cases[] = {
        {"0x7FF0:1", SerialNumbering{0x7FF0, 1, 1}},
        {"100:117:2", SerialNumbering{100, 117, 2}},
        {"0x10:0", SerialNumbering{0x10, 0, 1}},
        {"0x10", std::nullopt},
        {"0x10:", std::nullopt},
        {"0x10:5:0", std::nullopt},
        {"zz:5", std::nullopt},
        {"0x10:-1", std::nullopt},
        {"0x100000000:1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SerialNumbering> numbering = parseSerialNumbering(c.text);
        ASSERT_EQ(numbering.has_value(), c.numbering.has_value()) << c.text;
        if (!numbering) continue;
        EXPECT_EQ(numbering->address, c.numbering->address) << c.text;
        EXPECT_EQ(numbering->start, c.numbering->start) << c.text;
        EXPECT_EQ(numbering->step, c.numbering->step) << c.text;
    }
    EXPECT_EQ(serialText(*parseSerialFormat("le16"), 117), "000117");
    EXPECT_EQ(serialText(*parseSerialFormat("bcd8"), 117), "00000117");
}

TEST(SerialCounter, StartsAtTheStartStepsAndResumesFromItsFile) {
    const std::string folder = tempFolder();
    const std::string state = folder + "/run.log.serial";
    const SerialNumbering numbering{0, 10, 5};
    {
        SerialCounter counter(state);
        EXPECT_EQ(counter.peek(), std::optional<std::uint64_t>(UINT64_MAX));  // no file yet
        EXPECT_EQ(counter.take(numbering), std::optional<std::uint64_t>(10));
        EXPECT_EQ(counter.take(numbering), std::optional<std::uint64_t>(15));
    }
    // A new run (a new process) goes on; its own start does not matter any more.
    SerialCounter again(state);
    EXPECT_EQ(again.take(SerialNumbering{0, 10, 5}), std::optional<std::uint64_t>(20));
    std::ifstream in(state);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "next 25\n");
    // No temporary file is left behind.
    EXPECT_NE(::access((state + ".new").c_str(), F_OK), 0);

    std::ofstream(state) << "garbage\n";
    SerialCounter broken(state);
    EXPECT_FALSE(broken.take(numbering));
    EXPECT_NE(broken.error().find("not a serial state file"), std::string::npos);
    std::system(("rm -rf " + folder).c_str());
}

// Four processes take numbers from one counter at once: each number once.
TEST(SerialCounter, ProcessesSharingItNeverGetTheSameNumber) {
    const std::string folder = tempFolder();
    const std::string state = folder + "/shared.serial";
    constexpr int kProcesses = 4, kEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            SerialCounter counter(state);
            std::FILE* out = std::fopen((folder + "/taken" + std::to_string(p)).c_str(), "w");
            for (int i = 0; i < kEach; ++i) {
                const std::optional<std::uint64_t> n = counter.take(SerialNumbering{0, 1, 1});
                std::fprintf(out, "%llu\n", n ? static_cast<unsigned long long>(*n) : 0ull);
            }
            std::fclose(out);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    std::set<std::uint64_t> seen;
    for (int p = 0; p < kProcesses; ++p) {
        std::ifstream in(folder + "/taken" + std::to_string(p));
        std::uint64_t n;
        while (in >> n) EXPECT_TRUE(seen.insert(n).second) << n << " handed out twice";
    }
    EXPECT_EQ(seen.size(), std::size_t(kProcesses * kEach));
    EXPECT_EQ(*seen.begin(), 1u);
    EXPECT_EQ(*seen.rbegin(), std::uint64_t(kProcesses * kEach));
    std::system(("rm -rf " + folder).c_str());
}

}  // namespace
}  // namespace quorvel::host
