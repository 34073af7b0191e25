// Image files on real files: exact, short and long files, unreadable paths,
// and saves that fail without touching the old file.
#include "quorvel/image/image_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <numeric>

#include <gtest/gtest.h>

#include "quorvel/platform/message_box.h"
#include "case_name.h"
#include "temp_folder.h"

using namespace quorvel;
using quorvel::testing::TempFolder;

namespace {

std::string pattern(std::size_t n, int seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7 + std::size_t(seed)) & 0xFF);
    return s;
}

struct Files : ::testing::Test {
    TempFolder folder;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedMessageBoxService scoped{&boxes};
    QString path(const char* name) const { return QString::fromStdString(folder.file(name)); }
};

struct ReadCase {
    const char* what;
    std::size_t fileSize;
    bool loads;
    std::vector<std::string> messages;
};

class ReadImage : public Files, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadImage, TakesExactlyTheChipSize)
{
    const ReadCase& c = GetParam();
    const std::string content = pattern(c.fileSize, 3);
    folder.write("image.bin", content);
    const auto bytes = image::readImageFile(path("image.bin"), 32768);
    ASSERT_EQ(bytes.has_value(), c.loads) << c.what;
    if (bytes) {
        ASSERT_EQ(bytes->size(), 32768u);
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content.substr(0, 32768));
    }
    EXPECT_EQ(boxes.texts(), c.messages) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadImage, ::testing::Values(
    ReadCase{"exact", 32768, true, {}},
    ReadCase{"longer: cut and told", 65536, true,
             {"image.bin has 65536 bytes, more than the chip's 32768: only the first 32768 bytes were loaded, "
              "the rest was left out"}},
    ReadCase{"one byte longer: cut and told", 32769, true,
             {"image.bin has 32769 bytes, more than the chip's 32768: only the first 32768 bytes were loaded, "
              "the rest was left out"}},
    ReadCase{"shorter: refused", 100, false, {"image.bin has 100 bytes, fewer than the chip's 32768"}},
    ReadCase{"empty: refused", 0, false, {"image.bin is empty; the chip has 32768 bytes"}}),
    quorvel::test::CaseName());

TEST_F(Files, UnreadablePathsNameTheFileWithoutItsFolder)
{
    EXPECT_FALSE(image::readImageFile(path("missing.bin"), 16));
    std::filesystem::create_directories(folder.file("adir"));
    EXPECT_FALSE(image::readImageFile(path("adir"), 16));
    folder.write("afile", "x");
    EXPECT_FALSE(image::readImageFile(path("afile/image.bin"), 16));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Can't open file: missing.bin (not found)",
                                                       "Can't open file: adir (it is a folder)",
                                                       "Can't open file: image.bin (a part of its path is not a folder)"}));
    if (::geteuid() != 0) { // root reads every file
        folder.write("locked.bin", std::string(16, 'x'));
        ASSERT_EQ(::chmod(folder.file("locked.bin").c_str(), 0), 0);
        EXPECT_FALSE(image::readImageFile(path("locked.bin"), 16));
        EXPECT_EQ(boxes.texts().back(), "Can't open file: locked.bin (permission denied)");
    }
}

TEST_F(Files, SaveWritesTheWholeImageAndReplacesAnOldFile)
{
    folder.write("image.bin", "old contents");
    const std::string image = pattern(4096, 9);
    ASSERT_TRUE(image::writeImageFile(path("image.bin"), reinterpret_cast<const std::uint8_t*>(image.data()), 4096));
    EXPECT_EQ(folder.read("image.bin"), image);
    EXPECT_TRUE(boxes.texts().empty());
    // Nothing but the image is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(Files, ASaveThatCannotOpenLeavesEverythingAlone)
{
    folder.write("plainfile", "i am a file");
    const std::string image = pattern(64, 1);
    // A target inside a path that is a file: no folder to write in.
    EXPECT_FALSE(image::writeImageFile(path("plainfile/image.bin"),
                                         reinterpret_cast<const std::uint8_t*>(image.data()), 64));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't open file: image.bin"});
    EXPECT_EQ(folder.read("plainfile"), "i am a file");
}

TEST_F(Files, AShortWriteKeepsTheOldFileAndTellsTheChipSize)
{
    const std::string old = pattern(100, 5);
    folder.write("image.bin", old);
    const std::string image = pattern(32768, 2);

    // Files may grow to 1000 bytes only: the write fails for real part-way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = image::writeImageFile(path("image.bin"), reinterpret_cast<const std::uint8_t*>(image.data()), 32768);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Error writing 32768 bytes"});
    EXPECT_EQ(folder.read("image.bin"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1); // no temporary left
}

TEST_F(Files, ALinkStaysALinkAndADeviceStaysADevice)
{
    folder.write("real.bin", "old");
    std::filesystem::create_symlink(folder.file("real.bin"), folder.file("link.bin"));
    const std::string image = pattern(64, 4);
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.data());
    ASSERT_TRUE(image::writeImageFile(path("link.bin"), data, 64));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.bin")));
    EXPECT_EQ(folder.read("real.bin"), image);

    // A character device like /dev/null (made here, so nothing real is touched).
    if (::mknod(folder.file("nulldev").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    ASSERT_TRUE(image::writeImageFile(path("nulldev"), data, 64));
    EXPECT_TRUE(std::filesystem::is_character_file(folder.file("nulldev")));
    EXPECT_TRUE(boxes.texts().empty());
}

} // namespace

// Intel HEX and S-record files through the program's Open and Save as.

TEST_F(Files, TextImagesOpenByNameOrContentsWithGapsEmpty)
{
    // Two bytes at 0x0010 of a 32-byte chip; the rest is the module's empty value.
    const std::string hex = ":02001000ABCD76\n:00000001FF\n";
    const std::string srec = "S1050010ABCD72\nS9030000FC\n";
    struct Case {
        const char* name;
        const std::string* text;
    } cases[] = {{"a.hex", &hex}, {"a.s19", &srec}, {"noext", &hex}, {"other.dat", &srec}};
    for (const Case& c : cases) {
        folder.write(c.name, *c.text);
        const auto bytes = image::readImageFile(path(c.name), 32, 0xEE);
        ASSERT_TRUE(bytes.has_value()) << c.name;
        std::vector<std::uint8_t> want(32, 0xEE);
        want[0x10] = 0xAB;
        want[0x11] = 0xCD;
        EXPECT_EQ(*bytes, want) << c.name;
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(Files, ABadTextImageIsRefusedWithItsLine)
{
    folder.write("bad.hex", ":02001000ABCD76\n:02002000ABCD00\n");
    EXPECT_FALSE(image::readImageFile(path("bad.hex"), 64).has_value());
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"bad.hex: line 2: bad checksum 00, should be 66"});

    folder.write("big.s19", "S1050010ABCD72\n");
    EXPECT_FALSE(image::readImageFile(path("big.s19"), 16).has_value()) << "data beyond the chip";
    EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(Files, SaveAsWritesTheFormatTheNameAsksForAndReadsBack)
{
    std::vector<std::uint8_t> image(70000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 13 + 5);
    for (const char* name : {"out.hex", "out.srec", "out.bin"}) {
        ASSERT_TRUE(image::writeImageFile(path(name), image.data(), std::uint32_t(image.size()))) << name;
        const std::string written = folder.read(name);
        if (std::string(name) == "out.bin")
            EXPECT_EQ(written.size(), image.size());
        else
            EXPECT_TRUE(written[0] == ':' || written[0] == 'S') << name;
        const auto back = image::readImageFile(path(name), std::uint32_t(image.size()));
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(*back, image) << name;
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(Files, ATextSaveThatCannotOpenLeavesEverythingAlone)
{
    folder.write("plainfile", "i am a file");
    const std::uint8_t image[4] = {1, 2, 3, 4};
    EXPECT_FALSE(image::writeImageFile(path("plainfile/out.hex"), image, 4));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't open file: out.hex"});
    EXPECT_EQ(folder.read("plainfile"), "i am a file");
}
