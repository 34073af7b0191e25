// Files as tools and people leave them: comment lines, a byte-order mark,
// padding after the end record, S-record files cut short, overlapping
// records, and images assembled at their CPU address (an offset).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "format_test_helpers.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_set_files.h"
#include "temp_folder.h"

namespace quorvel::image {
namespace {

using testing::ihex;
using testing::srec;
using testing::TempFolder;

const std::string kHexEnd = ":00000001FF\n";
const std::string kS9 = "S9030000FC\n";

struct ShapedCase {
    const char* name;
    const char* fileName;
    std::string text;
    ReadOptions read;
    const char* expected;  // "" when accepted; else the message after "<file>: "
    std::vector<std::uint8_t> bytes;   // when accepted: the 4-byte chip
    std::vector<std::string> warnings; // when accepted
};

ReadOptions lastWins() { return {0, Overlap::LastWins}; }
ReadOptions at(std::uint32_t offset) { return {offset, Overlap::Refuse}; }

std::vector<ShapedCase> shapedCases() {
    const std::string hex12 = ihex(0, 0, {1, 2});
    const std::string s12 = srec(1, 2, 0, {1, 2});
    const std::vector<std::uint8_t> b12{1, 2, 0xFF, 0xFF};
    return {
        // What is not wrong is read.
        {"hex comment lines", "a.hex", "# made by fxload\n; and this\n" + hex12 + "#between\n" + kHexEnd, {}, "", b12, {}},
        {"srec comment lines", "a.s19", "; header\n" + s12 + kS9 + "# after the end\n", {}, "", b12, {}},
        {"hex byte-order mark", "a.hex", "\xEF\xBB\xBF" + hex12 + kHexEnd, {}, "", b12, {}},
        {"srec byte-order mark and CR LF", "a.s19", "\xEF\xBB\xBF" + s12.substr(0, s12.size() - 1) + "\r\n" + kS9, {},
         "", b12, {}},
        {"hex NUL padding", "a.hex", hex12 + kHexEnd + std::string(200, '\0'), {}, "", b12, {}},
        {"hex 0xFF padding without a line end", "a.hex", hex12 + ":00000001FF" + std::string(77, '\xFF'), {}, "", b12,
         {}},
        {"srec 0xFF padding on lines", "a.s19", s12 + kS9 + "\xFF\xFF\n\xFF\n", {}, "", b12, {}},
        {"hex blank lines between", "a.hex", "\n" + hex12 + "\n\n   \n" + kHexEnd + "\n\n", {}, "", b12, {}},
        // Anything else after the end record stays refused.
        {"hex text after padding", "a.hex", hex12 + kHexEnd + std::string(4, '\0') + "\nrest\n", {},
         "line 4: data after the end-of-file record on line 2"},
        {"srec record after the end", "a.s19", s12 + kS9 + srec(1, 2, 2, {3}), {},
         "line 3: data after the termination record (S9) on line 2"},
        // S-record files cut short.
        {"srec cut: no termination", "a.s19", srec(0, 2, 0, {'h'}) + s12 + srec(1, 2, 2, {3}), {},
         "line 3: the file ends without its termination record (S7, S8 or S9) and no S5/S6 count shows it "
         "complete; it may be cut short"},
        {"srec cut after its S5", "a.s19", s12 + srec(5, 2, 1, {}) + srec(1, 2, 2, {3}), {},
         "line 3: the file ends without its termination record (S7, S8 or S9) and no S5/S6 count shows it "
         "complete; it may be cut short"},
        {"srec complete by its S5", "a.s19", s12 + srec(1, 2, 2, {3}) + srec(5, 2, 2, {}), {}, "",
         {1, 2, 3, 0xFF}, {}},
        {"srec S5 that does not match", "a.s19", s12 + srec(1, 2, 2, {3}) + srec(5, 2, 3, {}), {},
         "line 3: the S5 record counts 3 data records, the file has 2 before it"},
        // Overlapping records.
        {"hex overlap refused", "a.hex", ihex(0, 0, {1, 2, 3}) + ihex(0, 1, {9, 9}) + kHexEnd, {},
         "line 2: address 0x1 already holds 0x02 from line 1; this record gives 0x09"},
        {"hex overlap, last wins", "a.hex", ihex(0, 0, {1, 2, 3}) + ihex(0, 1, {9, 9}) + kHexEnd, lastWins(), "",
         {1, 9, 9, 0xFF}, {"line 2 gives 0x1-0x2 other bytes than line 1; the later record's bytes are kept"}},
        {"srec overlap of two earlier lines, last wins", "a.s19",
         s12 + srec(1, 2, 2, {3, 4}) + srec(1, 2, 1, {7, 3, 8}) + kS9, lastWins(), "", {1, 7, 3, 8},
         {"line 3 gives 0x1 other bytes than line 1; the later record's bytes are kept",
          "line 3 gives 0x3 other bytes than line 2; the later record's bytes are kept"}},
        {"the same bytes again tell nothing", "a.hex", hex12 + hex12 + kHexEnd, lastWins(), "", b12, {}},
        // An image at its CPU address.
        {"hex at 0x8000 with the offset", "a.hex", ihex(4, 0, {0, 0}) + ihex(0, 0x8002, {5}) + kHexEnd, at(0x8000),
         "", {0xFF, 0xFF, 5, 0xFF}, {}},
        {"srec at 0x08000000 with the offset", "a.s37", srec(3, 4, 0x08000000, {1, 2}) + "S70500000000FA\n",
         at(0x08000000), "", b12, {}},
        {"data below the offset", "a.hex", hex12 + kHexEnd, at(0x10), "line 1: data at 0x0 is below the offset 0x10; all of the file's data, 0x0-0x1, lies in the chip-sized "
         "window at 0x0"},
        {"data beyond the chip from the offset", "a.s19", srec(1, 2, 0x12, {1, 2, 3}) + kS9, at(0x10),
         "line 1: data at 0x12 is beyond the chip's 4 bytes from the offset 0x10"},
        {"data in one window above the chip", "a.s19", srec(1, 2, 0x8001, {1}) + srec(1, 2, 0x8003, {2}) + kS9, {},
         "line 1: data at 0x8001 is beyond the chip's 4 bytes; all of the file's data, 0x8001-0x8003, lies in the "
         "chip-sized window at 0x8000"},
        {"data over two windows", "a.s19", srec(1, 2, 0x8003, {1, 2}) + kS9, {},
         "line 1: data at 0x8003 is beyond the chip's 4 bytes"},
        {"a later fault after data outside the chip", "a.hex", ihex(0, 0x8000, {1}) + ":0100000041BF\n", {},
         "line 1: data at 0x8000 is beyond the chip's 4 bytes"},
    };
}

TEST(ImageFormatsRealShaped, EachFileGivesItsBytesOrItsOneMessage) {
    TempFolder folder;
    for (const ShapedCase& c : shapedCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.fileName, c.text);
        const LoadResult result = loadImage(path, 4, 0xFF, std::nullopt, LongRawFile::Refuse, c.read);
        if (*c.expected == '\0') {
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_EQ(result.bytes, c.bytes);
            EXPECT_EQ(result.warnings, c.warnings);
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, std::string(c.fileName) + ": " + c.expected);
        }
    }
}

TEST(ImageFormatsRealShaped, AWholeImageGivenTwiceTakesTheLaterBytesAndTellsFiftyRanges) {
    // Two builds of a 1 MB image in one file: 65536 records each overwrite
    // an earlier one. Every range is found, and the told ones stop at 50.
    const std::uint32_t size = 1u << 20;
    const std::vector<std::uint8_t> first = testing::patternImage(size, 1), second = testing::patternImage(size, 2);
    auto dataRecords = [](const std::string& file) {  // no header, count or termination
        std::istringstream in(file);
        std::string records;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("S2", 0) == 0) records += line + "\n";
        return records;
    };
    const std::string text = dataRecords(writeSRecord(first)) + dataRecords(writeSRecord(second)) + "S804000000FB\n";
    const LoadResult result = parseSRecord(text, size, 0xFF, lastWins());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.bytes == second);
    ASSERT_EQ(result.warnings.size(), 51u);
    EXPECT_EQ(result.warnings[0], "line 65537 gives 0x0-0xF other bytes than line 1; the later record's bytes are kept");
    EXPECT_EQ(result.warnings.back().substr(0, 4), "and ");
    EXPECT_NE(result.warnings.back().find(" more ranges"), std::string::npos);
}

TEST(ImageFormatsRealShaped, TheWindowAboveTheChipIsOffered) {
    const LoadResult result = parseSRecord(srec(2, 3, 0xF0000, {1}) + srec(2, 3, 0xFFFFF, {2}) + "S804000000FB\n",
                                           0x10000, 0xFF);
    ASSERT_FALSE(result.ok);
    ASSERT_TRUE(result.suggestedOffset.has_value());
    EXPECT_EQ(*result.suggestedOffset, 0xF0000u);
    const LoadResult loaded = parseSRecord(srec(2, 3, 0xF0000, {1}) + srec(2, 3, 0xFFFFF, {2}) + "S804000000FB\n",
                                           0x10000, 0xFF, {*result.suggestedOffset, Overlap::Refuse});
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.bytes.front(), 1);
    EXPECT_EQ(loaded.bytes.back(), 2);
}

TEST(ImageFormatsRealShaped, FormatIsKnownPastAByteOrderMarkAndComments) {
    EXPECT_EQ(formatFromContents("\xEF\xBB\xBF:00000001FF\n"), ImageFormat::IntelHex);
    EXPECT_EQ(formatFromContents("# a3load\n; more\n\n:00000001FF\n"), ImageFormat::IntelHex);
    EXPECT_EQ(formatFromContents("; x\nS1030000FC\n"), ImageFormat::SRecord);
    EXPECT_EQ(formatFromContents(std::string("#\x01\x02\n:00\n", 8)), ImageFormat::Raw);
}

TEST(ImageFormatsRealShaped, WrittenAtAnOffsetReadsBackThereHereAndInSrecCat) {
    TempFolder folder;
    const std::vector<std::uint8_t> image = testing::patternImage(0x20010, 3);  // past two 64 KB boundaries
    for (const ImageFormat format : {ImageFormat::IntelHex, ImageFormat::SRecord}) {
        for (const std::uint32_t base : {0x8000u, 0x0800FFF8u}) {
            SCOPED_TRACE(std::string(formatName(format)) + " at " + addressText(base));
            const std::string path = folder.file(format == ImageFormat::IntelHex ? "o.hex" : "o.srec");
            ASSERT_TRUE(saveImage(path, image, format, base).ok);
            const LoadResult back = loadImage(path, std::uint32_t(image.size()), 0x00, std::nullopt,
                                              LongRawFile::Refuse, at(base));
            ASSERT_TRUE(back.ok) << back.error;
            EXPECT_EQ(back.bytes, image);
            // srec_cat reads the same bytes from the same addresses.
            const std::string raw = folder.file("srec.bin");
            ASSERT_TRUE(testing::srecCat({path, format == ImageFormat::IntelHex ? "-intel" : "-motorola", "-offset",
                                          "-" + std::to_string(base), "-o", raw, "-binary"}));
            const LoadResult theirs = loadImage(raw, std::uint32_t(image.size()), 0xFF, ImageFormat::Raw);
            ASSERT_TRUE(theirs.ok) << theirs.error;
            EXPECT_EQ(theirs.bytes, image);
        }
    }
    // A raw file has no addresses to write; reading one skips the offset's bytes.
    EXPECT_FALSE(saveImage(folder.file("o.bin"), image, ImageFormat::Raw, 0x10).ok);
    const std::string raw = folder.write("r.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
    const LoadResult skipped = loadImage(raw, 4, 0xFF, std::nullopt, LongRawFile::Refuse, at(2));
    ASSERT_TRUE(skipped.ok) << skipped.error;
    EXPECT_EQ(skipped.bytes, (std::vector<std::uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(loadImage(raw, 4, 0xFF, std::nullopt, LongRawFile::Refuse, at(9)).error,
              "r.bin has 6 bytes, none at or above the offset 0x9");
}

TEST(ImageFormatsRealShaped, SixteenMegabytesWrittenReadBack) {
    // The largest image convert handles: its text is past the old 32 MB limit.
    TempFolder folder;
    const std::vector<std::uint8_t> image = testing::patternImage(kMaxConvertImage, 5);
    for (const char* name : {"big.hex", "big.s28"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        ASSERT_TRUE(saveImage(path, image, formatForSave(path)).ok);
        const LoadResult back = loadImage(path, kMaxConvertImage, 0xFF);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_TRUE(back.bytes == image);
    }
}

TEST(ImageFormatsRealShaped, OddSetSizesAreRefusedWithBothFigures) {
    TempFolder folder;
    const std::string set = folder.write("set.bin", std::string(65538, '\x11'));
    // 32769-byte chips in 16-bit words: 65538 bytes are not a whole number of turns.
    const LoadResult split = loadChipImage(set, 32769, 0xFF, std::nullopt, RomLane{2, 0, 2});
    EXPECT_EQ(split.error, "a set of 65538 bytes does not divide into 2 chips taking 2 bytes in turn: it must be a "
                           "multiple of 4 (part 0 of 2 in 16-bit words)");
    const std::vector<std::uint8_t> chip(32769, 0x22);
    const SaveResult merged = saveChipImage(folder.file("out.bin"), chip, ImageFormat::Raw, 0xFF, RomLane{2, 1, 2});
    EXPECT_FALSE(merged.ok);
    EXPECT_NE(merged.error.find("65538 bytes does not divide into 2 chips taking 2 bytes in turn"), std::string::npos)
        << merged.error;
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.bin")));
    // Bytes a turn divide any set.
    EXPECT_TRUE(loadChipImage(set, 32769, 0xFF, std::nullopt, RomLane{2, 1, 1}).ok);
}

}  // namespace
}  // namespace quorvel::image
