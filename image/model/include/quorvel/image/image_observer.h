// Told by the image model of every change to the image's bytes or marks, so
// that a view or a summary of the image can follow it without rescanning.
#pragma once

#include <cstdint>

namespace quorvel::image {

class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    // A whole new image: new length, new bytes, no marks.
    virtual void imageReplaced() = 0;
    // One byte written in place (SetByte, a typed digit).
    virtual void byteChanged(std::uint32_t offset, std::uint8_t before, std::uint8_t after) = 0;
    virtual void markChanged(std::uint32_t offset, bool before, bool after) = 0;
    // Bytes or marks of [first, first + count) written at once (paste, the
    // keypad's mark keys, writes through the buffer pointer).
    virtual void rangeChanged(std::uint32_t first, std::uint32_t count) = 0;
};

} // namespace quorvel::image
