// Whoever holds the chip image: the GUI's hex editor, or an ImageBuffer in the
// CLI and in tests. The host's image services forward to it, and the editor
// and the buffer operations work on it; it sits here, below all of them.
#pragma once

#include <cstdint>

namespace quorvel::platform {

// The services check every address against imageSize() before they forward
// it, so implementations see only addresses inside the image (and ranges
// that fit in it).
class ImageOwner {
public:
    virtual ~ImageOwner() = default;
    virtual std::uint32_t imageSize() const = 0;
    virtual int getByte(std::uint32_t address) = 0;
    virtual void setByte(std::uint32_t address, std::uint8_t value) = 0;
    virtual std::uint8_t* dataPtr(std::uint32_t address, std::uint32_t length) = 0;
    virtual void setMark(std::uint32_t address, bool marked) = 0;
    // Bytes [first, first + count) may have been written through dataPtr
    // since it was handed out: whoever follows the image counts them again.
    // Nothing follows a plain image.
    virtual void rangeWritten(std::uint32_t first, std::uint32_t count) { (void)first, (void)count; }
    // Mark the view for repainting; the repaint itself happens later.
    virtual void requestRepaint() = 0;
    // A new blank image of size bytes, every byte fill, no marks.
    virtual void resetImage(std::uint32_t size, std::uint8_t fill) = 0;
};

} // namespace quorvel::platform
