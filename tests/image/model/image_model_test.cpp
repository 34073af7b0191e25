// The image model: bytes and marks kept in range, and what its observers are
// told of each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvel/image/image_model.h"

namespace {

using quorvel::image::ImageModel;
using quorvel::image::ImageObserver;

class Recorder : public ImageObserver {
public:
    void imageReplaced() override { log.push_back("replaced"); }
    void byteChanged(std::uint32_t o, std::uint8_t b, std::uint8_t a) override {
        log.push_back("byte " + std::to_string(o) + " " + std::to_string(b) + ">" + std::to_string(a));
    }
    void markChanged(std::uint32_t o, bool b, bool a) override {
        log.push_back("mark " + std::to_string(o) + " " + std::to_string(b) + ">" + std::to_string(a));
    }
    void rangeChanged(std::uint32_t f, std::uint32_t n) override {
        log.push_back("range " + std::to_string(f) + "+" + std::to_string(n));
    }
    std::vector<std::string> log;
};

struct ModelFixture : ::testing::Test {
    ModelFixture() {
        model.reset(10, 0xFF);
        model.addObserver(&seen);
    }
    ImageModel model;
    Recorder seen;
};

TEST_F(ModelFixture, EachChangeIsToldOnceAndOutsideTheImageNothingHappens) {
    const std::uint8_t paste[] = {1, 2, 3, 4};
    model.setByte(3, 0x12);
    model.setByte(10, 0x00);  // outside
    model.setMark(9, true);
    model.setMark(10, true);  // outside
    model.write(8, paste, 4); // clipped to 2
    model.written(5, 100);    // clipped to 5
    model.written(10, 1);     // outside
    model.changeAllMarks(ImageModel::MarkChange::Invert);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"byte 3 255>18", "mark 9 0>1", "range 8+2", "range 5+5",
                                                  "range 0+10"}));
    EXPECT_EQ(model.byte(3), 0x12);
    EXPECT_EQ(model.byte(8), 1);
    EXPECT_EQ(model.byte(9), 2);
    EXPECT_EQ(model.byte(10), 0);
    EXPECT_FALSE(model.marked(9));
    EXPECT_TRUE(model.marked(0));
    EXPECT_EQ(model.markCount(), 9u);
}

TEST_F(ModelFixture, APointerOnlyForARangeInsideTheImage) {
    EXPECT_EQ(model.pointer(0, 10), model.data());
    EXPECT_EQ(model.pointer(10, 0), model.data() + 10);
    EXPECT_EQ(model.pointer(9, 2), nullptr);
    EXPECT_EQ(model.pointer(0xFFFFFFFFu, 2), nullptr); // no 32-bit wrap
    EXPECT_TRUE(seen.log.empty());
}

TEST_F(ModelFixture, ANewImageHasNoMarksAndNullDataIsNoImage) {
    model.setMark(2, true);
    const std::uint8_t bytes[] = {7, 8, 9};
    model.replace(bytes, 3);
    EXPECT_EQ(model.length(), 3u);
    EXPECT_EQ(model.markBitmap(), std::vector<std::uint8_t>{0});
    model.replace(nullptr, 5);
    EXPECT_EQ(model.length(), 0u);
    EXPECT_EQ(model.data(), nullptr);
    EXPECT_EQ(model.byte(0), 0);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"mark 2 0>1", "replaced", "replaced"}));
}

TEST_F(ModelFixture, EveryObserverIsToldUntilItIsRemoved) {
    Recorder second;
    model.addObserver(&second);
    model.addObserver(&second); // once only
    model.setByte(0, 1);
    model.removeObserver(&seen);
    model.setByte(1, 2);
    EXPECT_EQ(seen.log, (std::vector<std::string>{"byte 0 255>1"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"byte 0 255>1", "byte 1 255>2"}));
}

} // namespace
