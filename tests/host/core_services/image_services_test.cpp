// getbyte, putbyte, bufptr, setmark and spare against an image of 16 bytes,
// and against no image at all.
#include <gtest/gtest.h>

#include "quorvel/host/image_buffer.h"
#include "quorvel/host/services.h"

namespace {

using namespace quorvel::host;

class ImageServices : public ::testing::Test {
protected:
    void SetUp() override {
        image.resetImage(16, 0xFF);
        for (std::uint32_t a = 0; a < 16; ++a) image.setByte(a, std::uint8_t(0x10 + a));
        setServiceImageOwner(&image);
    }
    void TearDown() override { setServiceImageOwner(nullptr); }
    ImageBuffer image;
};

TEST_F(ImageServices, GetByteInsideAndAtTheEnd) {
    EXPECT_EQ(serviceGetByte(0), 0x10);
    EXPECT_EQ(serviceGetByte(15), 0x1F);
    EXPECT_EQ(serviceGetByte(16), 0);
    EXPECT_EQ(serviceGetByte(0xFFFFFFFFu), 0);
}

TEST_F(ImageServices, PutByteStoresTheLowByteAndAlwaysAsksForARepaint) {
    EXPECT_EQ(servicePutByte(3, 0x1AB), 0);
    EXPECT_EQ(image.bytes()[3], 0xAB);
    const std::vector<std::uint8_t> before = image.bytes();
    EXPECT_EQ(servicePutByte(16, 0x00), 0);
    EXPECT_EQ(image.bytes(), before);
    EXPECT_EQ(image.repaintRequests(), 2u);
}

struct BufPtrCase {
    std::uint32_t start;
    std::uint32_t length;
    int offset;  // -1: none
};

TEST_F(ImageServices, BufPtrOnlyForRangesInsideTheImage) {
    const BufPtrCase cases[] = {
        {0, 16, 0},
        {0, 17, -1},
        {15, 1, 15},
        {15, 2, -1},
        {16, 0, 16},
        {17, 0, -1},
        {0xFFFFFFFFu, 2, -1},  // start + length wraps in 32 bits
        {2, 0xFFFFFFFFu, -1},
    };
    for (const BufPtrCase& c : cases) {
        std::uint8_t* p = serviceBufPtr(c.start, c.length);
        if (c.offset < 0)
            EXPECT_EQ(p, nullptr) << c.start << "+" << c.length;
        else
            EXPECT_EQ(p, image.bytes().data() + c.offset) << c.start << "+" << c.length;
    }
}

TEST_F(ImageServices, SetMarkSetsAndClearsInsideTheImageOnly) {
    serviceSetMark(4, 7);
    EXPECT_TRUE(image.marked(4));
    serviceSetMark(4, 0);
    EXPECT_FALSE(image.marked(4));
    serviceSetMark(16, 1);
    EXPECT_EQ(image.markCount(), 0u);
    serviceSetMark(15, 1);
    EXPECT_EQ(image.markCount(), 1u);
}

TEST_F(ImageServices, SpareDoesNothing) {
    const std::vector<std::uint8_t> before = image.bytes();
    EXPECT_EQ(serviceSpare(12345), 0);
    EXPECT_EQ(image.bytes(), before);
}

TEST(ImageServicesWithoutImage, ActAsOnAnEmptyImage) {
    setServiceImageOwner(nullptr);
    EXPECT_EQ(serviceGetByte(0), 0);
    EXPECT_EQ(servicePutByte(0, 1), 0);
    EXPECT_EQ(serviceBufPtr(0, 0), nullptr);
    serviceSetMark(0, 1);  // must not crash
}

TEST(ImageBufferTest, ResetFillsAndClearsMarks) {
    ImageBuffer image(4, 0x00);
    image.setMark(1, true);
    image.resetImage(8, 0xAA);
    EXPECT_EQ(image.bytes(), std::vector<std::uint8_t>(8, 0xAA));
    EXPECT_EQ(image.markCount(), 0u);
    image.setData({1, 2, 3});
    EXPECT_EQ(image.imageSize(), 3u);
    EXPECT_FALSE(image.marked(2));
}

} // namespace
