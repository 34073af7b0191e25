// Our writers against our readers and against srec_cat, both ways.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "format_test_helpers.h"
#include "quorvel/image/image_formats.h"
#include "temp_folder.h"

namespace quorvel::image {
namespace {

using testing::patternImage;
using testing::srecCat;
using testing::TempFolder;

struct TextFormat {
    ImageFormat format;
    const char* fileName;
    const char* srecCatName;
};

constexpr TextFormat kTextFormats[] = {
    {ImageFormat::IntelHex, "image.hex", "-intel"},
    {ImageFormat::SRecord, "image.s19", "-motorola"},
};

// Sizes around record and 64 KB boundaries, and the largest chips.
constexpr std::size_t kSizes[] = {1, 15, 16, 17, 2048, 65535, 65536, 65552, 131072 + 7, 1048576};

TEST(ImageFormatsRoundTrip, OurFilesReadBackByUsAndBySrecCat) {
    TempFolder folder;
    for (const TextFormat& text : kTextFormats) {
        for (std::size_t size : kSizes) {
            SCOPED_TRACE(std::string(text.fileName) + " size " + std::to_string(size));
            const auto image = patternImage(size, unsigned(size));
            const std::string path = folder.file(text.fileName);
            ASSERT_TRUE(saveImage(path, image, text.format).ok);

            const LoadResult ours = loadImage(path, std::uint32_t(size), 0xFF);
            ASSERT_TRUE(ours.ok) << ours.error;
            EXPECT_EQ(ours.format, text.format);
            EXPECT_EQ(ours.dataBytes, size);
            EXPECT_EQ(ours.bytes, image);

            const std::string raw = folder.file("srec_cat.bin");
            ASSERT_TRUE(srecCat({path, text.srecCatName, "-o", raw, "-binary"}));
            const std::string theirs = folder.read("srec_cat.bin");
            EXPECT_EQ(std::vector<std::uint8_t>(theirs.begin(), theirs.end()), image);
        }
    }
}

TEST(ImageFormatsRoundTrip, SrecCatFilesWithGapsReadWithTheEmptyValue) {
    TempFolder folder;
    struct Case {
        const char* output;
        std::vector<std::string> formatArgs;
        std::uint32_t offset;
        std::size_t length;
    };
    const Case cases[] = {
        {"gap.hex", {"-intel"}, 0x100, 300},
        {"segment.hex", {"-intel", "-address-length=3"}, 0x8000, 0x9000},  // segment records past 64 KB
        {"linear.hex", {"-intel"}, 0x1FFF0, 64},                           // a record crossing 64 KB
        {"s1.s19", {"-motorola", "-address-length=2"}, 0x20, 100},
        {"s2.s28", {"-motorola", "-address-length=3"}, 0x10000, 100},
        {"s3.s37", {"-motorola", "-address-length=4"}, 0xF0000, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto data = patternImage(c.length, c.offset);
        const std::string raw = folder.write("data.bin", std::string(data.begin(), data.end()));
        std::vector<std::string> args{raw, "-binary", "-offset", std::to_string(c.offset), "-o", folder.file(c.output)};
        args.insert(args.end(), c.formatArgs.begin(), c.formatArgs.end());
        ASSERT_TRUE(srecCat(args));

        const std::uint32_t chipSize = c.offset + std::uint32_t(c.length) + 16;
        for (std::uint8_t empty : {std::uint8_t(0xFF), std::uint8_t(0x00)}) {
            const LoadResult loaded = loadImage(folder.file(c.output), chipSize, empty);
            ASSERT_TRUE(loaded.ok) << loaded.error;
            std::vector<std::uint8_t> expected(chipSize, empty);
            std::copy(data.begin(), data.end(), expected.begin() + c.offset);
            EXPECT_EQ(loaded.bytes, expected);
            EXPECT_EQ(loaded.dataBytes, c.length);
        }
    }
}

TEST(ImageFormatsRoundTrip, RawFilesFitTheChipOrSayBothSizes) {
    TempFolder folder;
    const auto image = patternImage(32768);
    const std::string exact = folder.write("exact.bin", std::string(image.begin(), image.end()));
    LoadResult loaded = loadImage(exact, 32768, 0xFF);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.bytes, image);

    // Longer: refused unless the first bytes are taken on purpose, which says so.
    const std::string longer = folder.write("long.rom", std::string(image.begin(), image.end()) + "tail");
    loaded = loadImage(longer, 32000, 0xFF);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.longerThanChip);
    EXPECT_EQ(loaded.error, "long.rom has 32772 bytes, more than the chip's 32000");
    EXPECT_TRUE(loaded.bytes.empty());
    loaded = loadImage(longer, 32000, 0xFF, std::nullopt, LongRawFile::TakeFirstBytes);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.bytes, std::vector<std::uint8_t>(image.begin(), image.begin() + 32000));
    EXPECT_EQ(loaded.notice, "long.rom has 32772 bytes, more than the chip's 32000: only the first 32000 bytes were "
                             "loaded, the rest was left out");
    loaded = loadImage(exact, 32768, 0xFF, std::nullopt, LongRawFile::TakeFirstBytes);
    EXPECT_TRUE(loaded.ok && loaded.notice.empty() && !loaded.longerThanChip);

    const std::string shorter = folder.write("short.bin", std::string(100, 'x'));
    loaded = loadImage(shorter, 32768, 0xFF);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, "short.bin has 100 bytes, fewer than the chip's 32768");
    EXPECT_TRUE(loaded.bytes.empty());
    loaded = loadImage(folder.write("empty.bin", ""), 16, 0xFF);
    EXPECT_EQ(loaded.error, "empty.bin is empty; the chip has 16 bytes");

    loaded = loadImage(folder.file("missing.bin"), 16, 0xFF);
    EXPECT_EQ(loaded.error, "Can't open file: missing.bin (not found)");
    loaded = loadImage(folder.path(), 16, 0xFF);
    EXPECT_EQ(loaded.error, "Can't open file: " + std::filesystem::path(folder.path()).filename().string() +
                                " (it is a folder)");
}

TEST(ImageFormatsRoundTrip, SaveReplacesWholeKeepsModeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder.write("keep.hex", std::string(100000, 'z'));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const auto image = patternImage(64);
    ASSERT_TRUE(saveImage(path, image, ImageFormat::IntelHex).ok);
    EXPECT_EQ(folder.read("keep.hex"), writeIntelHex(image));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(ImageFormatsRoundTrip, LinksKeepPointingAtTheirTargetAndDevicesAreWrittenInPlace) {
    TempFolder folder;
    const auto image = patternImage(32);
    const std::string target = folder.write("real/target.bin", "old");
    std::filesystem::create_symlink(target, folder.file("link.bin"));
    ASSERT_TRUE(checkSavable(folder.file("link.bin")).ok);
    ASSERT_TRUE(saveImage(folder.file("link.bin"), image, ImageFormat::Raw).ok);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("link.bin")));
    EXPECT_EQ(folder.read("real/target.bin"), std::string(image.begin(), image.end()));

    EXPECT_TRUE(checkSavable("/dev/null").ok);
    EXPECT_TRUE(saveImage("/dev/null", image, ImageFormat::IntelHex).ok);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(ImageFormatsRoundTrip, APipeIsReadWithoutSeekingAndItsFormatFromItsContents) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto image = patternImage(5000);
    const std::string text = writeSRecord(image);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << text;
    });
    const LoadResult loaded = loadImage(fifo, 5000, 0xFF);
    writer.join();
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.format, ImageFormat::SRecord);
    EXPECT_EQ(loaded.bytes, image);
}

TEST(ImageFormatsRoundTrip, UnwritableTargetsAreFoundBeforeAndLeaveTheOldFile) {
    TempFolder folder;
    const auto image = patternImage(16);
    std::filesystem::create_directories(folder.file("sub"));
    EXPECT_FALSE(checkSavable(folder.file("sub")).ok);
    EXPECT_FALSE(saveImage(folder.file("sub"), image, ImageFormat::Raw).ok);
    const SaveResult missing = checkSavable(folder.file("no/such/folder/x.bin"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("x.bin"), std::string::npos) << missing.error;
    EXPECT_TRUE(checkSavable(folder.file("new.bin")).ok);
    EXPECT_FALSE(std::filesystem::exists(folder.file("new.bin")));

    if (::geteuid() != 0) {  // root writes into read-only folders
        const std::string old = folder.write("ro/old.bin", "old");
        ASSERT_EQ(::chmod(folder.file("ro").c_str(), 0555), 0);
        EXPECT_FALSE(checkSavable(old).ok);
        EXPECT_FALSE(saveImage(old, image, ImageFormat::Raw).ok);
        EXPECT_EQ(folder.read("ro/old.bin"), "old");
        ::chmod(folder.file("ro").c_str(), 0755);
    }
}

}  // namespace
}  // namespace quorvel::image
