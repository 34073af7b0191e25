// Every kind of bad input gives one message with the line number and no image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "format_test_helpers.h"
#include "quorvel/image/image_formats.h"
#include "temp_folder.h"

namespace quorvel::image {
namespace {

using testing::TempFolder;

using testing::ihex;
using testing::srec;

const std::vector<unsigned> kSixteen(16, 0x5A);
const std::string kHexEnd = ":00000001FF\n";

struct BadCase {
    const char* name;
    const char* fileName;
    std::string text;
    std::uint32_t chipSize;
    const char* expected;  // the whole message after "<file>: "
};

std::vector<BadCase> badCases() {
    const std::string goodHex = ihex(0, 0, {1, 2, 3});  // no end record: each case adds what it needs
    const std::string goodSrec = srec(0, 2, 0, {'h', 'i'}) + srec(1, 2, 0, {1, 2, 3});
    return {
        {"hex checksum", "a.hex", goodHex + ":0100000041BF\n", 64, "line 2: bad checksum BF, should be BE"},
        {"hex odd length", "a.hex", goodHex + "\n:0100000041B\n", 64, "line 3: odd number of hex digits"},
        {"hex not a digit", "a.hex", ":01000000G1BE\n", 64, "line 1: 'G' is not a hex digit"},
        {"hex count", "a.hex", ":0200000041BD\n", 64, "line 1: record holds 1 data bytes, its count says 2"},
        {"hex short", "a.hex", ":00FF\n", 64, "line 1: record too short (2 bytes)"},
        {"hex unknown type", "a.hex", goodHex + ihex(6, 0, {}), 64, "line 2: unknown record type 06"},
        {"hex type length", "a.hex", ihex(4, 0, {1}), 64, "line 1: record type 04 needs 2 data bytes, not 1"},
        {"hex no colon", "a.ihx", goodHex + "hello\n", 64, "line 2: an Intel HEX record starts with ':'"},
        {"hex beyond chip", "a.hex", goodHex + ihex(0, 0x3C, {1, 2, 3, 4, 5}), 64,
         "line 2: data at 0x3C is beyond the chip's 64 bytes"},
        {"hex beyond chip high", "a.hex", ihex(4, 0, {0, 1}) + ihex(0, 0, {1}), 65536,
         "line 2: data at 0x10000 is beyond the chip's 65536 bytes"},
        {"hex past 4 GiB", "a.hex", ihex(4, 0, {0xFF, 0xFF}) + ihex(0, 0xFFF8, kSixteen), 64,
         "line 2: address 0xFFFFFFF8 + 16 bytes goes past 4 GiB"},
        {"srec checksum", "a.s19", goodSrec + "S1040010417A\n", 64, "line 3: bad checksum 7A, should be AA"},
        {"srec odd length", "a.srec", goodSrec + "S10400104\n", 64, "line 3: odd number of hex digits"},
        {"srec unknown type", "a.s19", goodSrec + srec(4, 2, 0, {}), 64, "line 3: unknown record type S4"},
        {"srec no type digit", "a.mot", "SX0400104100\n", 64, "line 1: 'S' must be followed by the record type digit"},
        {"srec count", "a.s19", "S1050010417A\n", 64, "line 1: record holds 4 bytes after its count, the count says 5"},
        {"srec count too small", "a.s28", "S202FF00\n", 64, "line 1: count 2 too small for an S2 record"},
        {"srec no S", "a.s19", goodSrec + ":00000001FF\n", 64, "line 3: an S-record starts with 'S'"},
        {"srec beyond chip", "a.s37", srec(3, 4, 0x40, {1}), 64, "line 1: data at 0x40 is beyond the chip's 64 bytes"},
        {"srec past 4 GiB", "a.s37", srec(3, 4, 0xFFFFFFF8, kSixteen), 64,
         "line 1: address 0xFFFFFFF8 + 16 bytes goes past 4 GiB"},
        // No data: nothing would be written, yet a write would "verify".
        {"hex empty", "a.hex", "", 64, "the file is empty; it holds no image"},
        {"hex blank lines only", "a.hex", "\n  \n\r\n", 64, "the file is empty; it holds no image"},
        {"hex only the end record", "a.hex", kHexEnd, 64,
         "line 1: the end-of-file record comes before any data: the file holds no image"},
        {"hex address and end record", "a.hex", ihex(4, 0, {0, 0}) + kHexEnd, 64,
         "line 2: the end-of-file record comes before any data: the file holds no image"},
        {"srec empty", "a.s19", "", 64, "the file is empty; it holds no image"},
        {"srec only termination", "a.s19", srec(9, 2, 0, {}), 64, "line 1: no data records: the file holds no image"},
        {"srec header and termination", "a.s19", srec(0, 2, 0, {'h'}) + srec(9, 2, 0, {}), 64,
         "line 2: no data records: the file holds no image"},
        {"srec header only", "a.s19", srec(0, 2, 0, {'h'}) + "\n", 64,
         "line 1: no data records: the file holds no image"},
        // An Intel HEX file cut at a line boundary.
        {"hex no end record", "a.hex", goodHex + ihex(0, 3, {4}), 64,
         "line 2: the file ends without its end-of-file record (:00000001FF); it may be cut short"},
        {"hex no end record, blank lines after", "a.hex", goodHex + "\n\n", 64,
         "line 1: the file ends without its end-of-file record (:00000001FF); it may be cut short"},
        // Counts that disagree with the data records before them.
        {"srec S5 too many", "a.s19", goodSrec + srec(5, 2, 2, {}) + srec(9, 2, 0, {}), 64,
         "line 3: the S5 record counts 2 data records, the file has 1 before it"},
        {"srec S5 too few", "a.s19", goodSrec + srec(1, 2, 8, {9}) + srec(5, 2, 1, {}), 64,
         "line 4: the S5 record counts 1 data records, the file has 2 before it"},
        {"srec S6", "a.s19", goodSrec + srec(6, 3, 0, {}), 64,
         "line 3: the S6 record counts 0 data records, the file has 1 before it"},
        // Anything but blank lines after the end record.
        {"hex data after end", "a.hex", goodHex + kHexEnd + ihex(0, 8, {1}), 64,
         "line 3: data after the end-of-file record on line 2"},
        {"hex two end records", "a.hex", goodHex + kHexEnd + "\n" + kHexEnd, 64,
         "line 4: data after the end-of-file record on line 2"},
        {"hex text after end", "a.hex", goodHex + kHexEnd + "garbage\n", 64,
         "line 3: data after the end-of-file record on line 2"},
        {"srec data after S9", "a.s19", goodSrec + srec(9, 2, 0, {}) + srec(1, 2, 8, {1}), 64,
         "line 4: data after the termination record (S9) on line 3"},
        {"srec data after S8", "a.s28", srec(2, 3, 0, {1}) + srec(8, 3, 0, {}) + srec(2, 3, 4, {2}), 64,
         "line 3: data after the termination record (S8) on line 2"},
        {"srec count after S7", "a.s37", srec(3, 4, 0, {1}) + srec(7, 4, 0, {}) + srec(5, 2, 1, {}), 64,
         "line 3: data after the termination record (S7) on line 2"},
        // One address, two different bytes.
        {"hex overlap", "a.hex", ihex(0, 0, {1, 2, 3}) + ihex(0, 2, {9}) + kHexEnd, 64,
         "line 2: address 0x2 already holds 0x03 from line 1; this record gives 0x09"},
        {"hex overlap through two bases", "a.hex",
         ihex(2, 0, {0x00, 0x01}) + ihex(0, 0, {7}) + ihex(4, 0, {0, 0}) + ihex(0, 0x10, {8}) + kHexEnd, 64,
         "line 4: address 0x10 already holds 0x07 from line 2; this record gives 0x08"},
        {"srec overlap", "a.s19", srec(1, 2, 0, {1, 2}) + srec(1, 2, 1, {5}) + srec(9, 2, 0, {}), 64,
         "line 2: address 0x1 already holds 0x02 from line 1; this record gives 0x05"},
    };
}

TEST(ImageFormatsBadInput, EachFaultNamesItsLineAndLoadsNothing) {
    TempFolder folder;
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.fileName, c.text);
        const LoadResult result = loadImage(path, c.chipSize, 0xFF);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, std::string(c.fileName) + ": " + c.expected);
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST(ImageFormatsBadInput, AHundredMegabyteFileIsRefusedBeforeItIsRead) {
    TempFolder folder;
    for (const char* name : {"huge.hex", "huge.s19"}) {
        const std::string path = folder.write(name, ":");
        ASSERT_EQ(::truncate(path.c_str(), 100 * 1024 * 1024), 0);  // sparse: costs no disk
        const LoadResult result = loadImage(path, 1 << 20, 0xFF);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("104857600 bytes is too large"), std::string::npos) << result.error;
    }
}

TEST(ImageFormatsBadInput, BlankLinesAndACtrlZAfterTheEndRecordAreFine) {
    const std::string hex = "\n  " + ihex(0, 2, {0xAB}) + "\r\n" + ihex(1, 0, {}) + "\n\x1A\n";
    LoadResult result = parseIntelHex(hex, 4, 0xEE);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, (std::vector<std::uint8_t>{0xEE, 0xEE, 0xAB, 0xEE}));

    const std::string s = srec(1, 2, 1, {0xCD}) + srec(9, 2, 0, {}) + "\x1A";
    result = parseSRecord(s, 3, 0x00);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, (std::vector<std::uint8_t>{0x00, 0xCD, 0x00}));
}

TEST(ImageFormatsBadInput, TheSameBytesTwiceAndRightCountsAreAccepted) {
    // Two records that agree where they overlap: harmless, counted once.
    LoadResult result = parseIntelHex(ihex(0, 0, {1, 2, 3}) + ihex(0, 1, {2, 3, 4}) + kHexEnd, 6, 0xFF);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 0xFF, 0xFF}));
    EXPECT_EQ(result.dataBytes, 4u);

    const std::string s = srec(0, 2, 0, {'h'}) + srec(1, 2, 0, {7, 8}) + srec(1, 2, 1, {8}) + srec(5, 2, 2, {}) +
                          srec(9, 2, 0, {});
    result = parseSRecord(s, 2, 0xFF);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, (std::vector<std::uint8_t>{7, 8}));
    EXPECT_EQ(result.dataBytes, 2u);
    // An S-record file without a termination record may be cut short; a
    // matching count at its end shows it whole.
    EXPECT_FALSE(parseSRecord(srec(1, 2, 0, {7}), 1, 0xFF).ok);
    EXPECT_TRUE(parseSRecord(srec(1, 2, 0, {7}) + srec(5, 2, 1, {}), 1, 0xFF).ok);
}

TEST(ImageFormatsBadInput, SegmentOffsetsWrapWithinTheSegmentLinearOnesDoNot) {
    const std::vector<unsigned> eight{1, 2, 3, 4, 5, 6, 7, 8};
    // Segment 0x1000 (base 0x10000): offset 0xFFFC + 8 bytes wraps to the segment's start.
    LoadResult result = parseIntelHex(ihex(2, 0, {0x10, 0x00}) + ihex(0, 0xFFFC, eight) + kHexEnd, 0x20000, 0xFF);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(std::vector<std::uint8_t>(result.bytes.begin() + 0x1FFFC, result.bytes.end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(result.bytes.begin() + 0x10000, result.bytes.begin() + 0x10004),
              (std::vector<std::uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(result.dataBytes, 8u);
    // The wrapped bytes land on earlier data of the segment: a conflict, on the wrapping line.
    result = parseIntelHex(ihex(2, 0, {0x10, 0x00}) + ihex(0, 0, {9}) + ihex(0, 0xFFFC, eight) + kHexEnd, 0x20000,
                           0xFF);
    EXPECT_EQ(result.error, "line 3: address 0x10000 already holds 0x09 from line 2; this record gives 0x05");
    // A linear base goes on past the 64 KB boundary.
    result = parseIntelHex(ihex(4, 0, {0x00, 0x01}) + ihex(0, 0xFFFC, eight) + kHexEnd, 0x20004, 0xFF);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(std::vector<std::uint8_t>(result.bytes.begin() + 0x1FFFC, result.bytes.end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace quorvel::image
