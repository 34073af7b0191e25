// The format a file is read in: its name, else its first line.
#include <gtest/gtest.h>

#include "quorvel/image/image_formats.h"
#include "temp_folder.h"

namespace quorvel::image {
namespace {

TEST(ImageFormatsDetection, FromTheName) {
    const std::pair<const char*, std::optional<ImageFormat>> cases[] = {
        {"a.hex", ImageFormat::IntelHex}, {"dir.x/A.IHX", ImageFormat::IntelHex}, {"b.ihex", ImageFormat::IntelHex},
        {"c.s19", ImageFormat::SRecord},  {"c.S28", ImageFormat::SRecord},        {"c.s37", ImageFormat::SRecord},
        {"c.srec", ImageFormat::SRecord}, {"c.mot", ImageFormat::SRecord},        {"fw.bin", ImageFormat::Raw},
        {"fw.rom", ImageFormat::Raw},     {"fw", std::nullopt},                   {".hex", std::nullopt},
        {"hex.dir/fw", std::nullopt},     {"fw.hex.txt", std::nullopt},           {"fw.", std::nullopt},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(formatFromName(name), format) << name;
    EXPECT_EQ(formatForSave("x.unknown"), ImageFormat::Raw);
    EXPECT_EQ(formatForSave("x.srec"), ImageFormat::SRecord);
}

TEST(ImageFormatsDetection, FromTheFirstNonBlankLine) {
    const std::pair<std::string, ImageFormat> cases[] = {
        {":10000000FF\n", ImageFormat::IntelHex},
        {"\n\r\n  :00000001FF\r\n", ImageFormat::IntelHex},
        {"S00600004844521B\n", ImageFormat::SRecord},
        {"s1130000\n", ImageFormat::SRecord},
        {":", ImageFormat::Raw},                               // nothing after the colon
        {std::string(":\x01\x02\xFF", 4), ImageFormat::Raw},   // a raw image that starts with ':'
        {"S1\x90\x00", ImageFormat::Raw},
        {"SX00", ImageFormat::Raw},
        {"hello", ImageFormat::Raw},
        {"", ImageFormat::Raw},
    };
    for (const auto& [head, format] : cases) EXPECT_EQ(formatFromContents(head), format) << head;
}

TEST(ImageFormatsDetection, NameWinsThenContentsThenAnExplicitFormatOverridesBoth) {
    testing::TempFolder folder;
    const std::string hexText = ":0100000041BE\n:00000001FF\n";
    // No telling name: the contents say Intel HEX.
    LoadResult result = loadImage(folder.write("firmware", hexText), 2, 0xFF);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.format, ImageFormat::IntelHex);
    EXPECT_EQ(result.bytes, (std::vector<std::uint8_t>{0x41, 0xFF}));
    // The name says raw: the text is the image (its first bytes, taken on purpose).
    result = loadImage(folder.write("firmware.bin", hexText), 4, 0xFF, std::nullopt, LongRawFile::TakeFirstBytes);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.format, ImageFormat::Raw);
    EXPECT_EQ(result.bytes[0], ':');
    // Told raw explicitly.
    result = loadImage(folder.file("firmware"), 4, 0xFF, ImageFormat::Raw, LongRawFile::TakeFirstBytes);
    EXPECT_EQ(result.format, ImageFormat::Raw);

    for (const char* name : {"raw", "ihex", "srec", "HEX", "bin", "s19"}) EXPECT_TRUE(parseFormatName(name)) << name;
    EXPECT_FALSE(parseFormatName("elf"));
    EXPECT_EQ(formatName(*parseFormatName("intel")), "ihex");
}

}  // namespace
}  // namespace quorvel::image
