#include <gtest/gtest.h>

#include <vector>

#include "quorvel/image/buffer_ops.h"
#include "quorvel/host/image_buffer.h"

namespace qh = quorvel::image;
using quorvel::host::ImageBuffer;

namespace {

ImageBuffer imageOf(std::vector<std::uint8_t> bytes) {
    ImageBuffer image;
    image.setData(std::move(bytes));
    return image;
}

// Reads only through getByte, as an owner without one-piece memory would.
class ByteOnlyImage : public quorvel::platform::ImageOwner {
public:
    explicit ByteOnlyImage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint32_t imageSize() const override { return std::uint32_t(m_bytes.size()); }
    int getByte(std::uint32_t a) override { return a < m_bytes.size() ? m_bytes[a] : 0; }
    void setByte(std::uint32_t a, std::uint8_t v) override { m_bytes.at(a) = v; }
    std::uint8_t* dataPtr(std::uint32_t, std::uint32_t) override { return nullptr; }
    void setMark(std::uint32_t, bool) override {}
    void requestRepaint() override {}
    void resetImage(std::uint32_t size, std::uint8_t fill) override { m_bytes.assign(size, fill); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

TEST(BufferOps, FillSetsEveryByteAndKeepsMarks) {
    ImageBuffer image(300, 0xFF);
    image.setMark(7, true);
    image.setMark(299, true);
    qh::fillImage(image, 300, 171);
    EXPECT_EQ(image.bytes(), std::vector<std::uint8_t>(300, 0xAB));
    EXPECT_TRUE(image.marked(7));
    EXPECT_TRUE(image.marked(299));
    EXPECT_EQ(image.markCount(), 2u);
}

TEST(BufferOps, XorCases) {
    const std::vector<std::uint8_t> original = {0x00, 0x12, 0xFF, 0x80, 0x5A};
    struct Case {
        std::uint8_t value;
        std::vector<std::uint8_t> expected;
    } const cases[] = {
        {255, {0xFF, 0xED, 0x00, 0x7F, 0xA5}},
        {0, original},
        {0x0F, {0x0F, 0x1D, 0xF0, 0x8F, 0x55}},
    };
    for (const auto& c : cases) {
        ImageBuffer image = imageOf(original);
        image.setMark(2, true);
        qh::xorImage(image, 5, c.value);
        EXPECT_EQ(image.bytes(), c.expected) << int(c.value);
        qh::xorImage(image, 5, c.value);
        EXPECT_EQ(image.bytes(), original) << "twice restores, value " << int(c.value);
        EXPECT_TRUE(image.marked(2));
    }
}

TEST(BufferOps, SwapCases) {
    struct Case {
        std::vector<std::uint8_t> before, after;
    } const cases[] = {
        {{0x12, 0x34, 0x56}, {0x34, 0x12, 0x56}},
        {{0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}},
        {{0x12}, {0x12}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        ImageBuffer image = imageOf(c.before);
        if (!c.before.empty()) image.setMark(0, true);
        qh::swapImageBytes(image, std::uint32_t(c.before.size()));
        EXPECT_EQ(image.bytes(), c.after);
        if (!c.before.empty()) {
            EXPECT_TRUE(image.marked(0));  // marks stay with the address
        }
    }
}

TEST(BufferOps, OperationsStopAtTheChipSize) {
    ImageBuffer image(8, 0x11);
    qh::fillImage(image, 4, 0x22);
    qh::xorImage(image, 2, 0xFF);
    EXPECT_EQ(image.bytes(), (std::vector<std::uint8_t>{0xDD, 0xDD, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11}));
    ImageBuffer empty;
    qh::fillImage(empty, 0, 1);
    qh::swapImageBytes(empty, 0);
    EXPECT_TRUE(empty.bytes().empty());
}

TEST(BufferOps, ChecksumTexts) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    } const cases[] = {
        {{0x61, 0x62, 0x63}, "0126"},
        {std::vector<std::uint8_t>(257, 0xFF), "FFFF"},
        {std::vector<std::uint8_t>(258, 0xFF), "00FE"},
        {{}, "0000"},
    };
    for (const auto& c : cases) {
        ImageBuffer image = imageOf(c.bytes);
        EXPECT_EQ(qh::checksumText(qh::imageChecksum(image, std::uint32_t(c.bytes.size()))), c.text);
    }
}

TEST(BufferOps, DigestsOfTheImageMemoryAndOfByteReads) {
    const std::string text = "123456789";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    ImageBuffer memory = imageOf(bytes);
    ByteOnlyImage byteOnly(bytes);
    for (quorvel::platform::ImageOwner* image : {static_cast<quorvel::platform::ImageOwner*>(&memory),
                                             static_cast<quorvel::platform::ImageOwner*>(&byteOnly)}) {
        EXPECT_EQ(qh::crc32Text(qh::imageCrc32(*image, 9)), "340BC6D9");
        EXPECT_EQ(qh::md5Text(qh::imageMd5(*image, 9)), "25F9E794323B453885F5181F1B624D0B");
    }
    ImageBuffer empty;
    EXPECT_EQ(qh::crc32Text(qh::imageCrc32(empty, 0)), "FFFFFFFF");
    EXPECT_EQ(qh::crc32BoxText(qh::imageCrc32(empty, 0)), "JAMCRC: FFFFFFFF\nCRC-32: 00000000 (as crc32, zlib and Python give)");
    EXPECT_EQ(qh::md5Text(qh::imageMd5(empty, 0)), "D41D8CD98F00B204E9800998ECF8427E");
}
