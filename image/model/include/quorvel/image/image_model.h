// The chip image: its bytes and a mark per byte, and the observers told of
// every change made through it. Writes through pointer() are the writer's to
// report with written().
#pragma once

#include <cstdint>
#include <vector>

#include "quorvel/image/image_observer.h"

namespace quorvel::image {

class ImageModel {
public:
    std::uint32_t length() const { return m_length; }
    // Null without an image.
    const std::uint8_t* data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // Bit (i & 7) of byte i / 8, lowest bit first.
    const std::vector<std::uint8_t>& markBitmap() const { return m_marks; }

    // A whole new image, no marks; null data: no image.
    void replace(const std::uint8_t* data, std::uint32_t length);
    void reset(std::uint32_t length, std::uint8_t fill);

    // Outside the image: reads 0, writes change nothing.
    std::uint8_t byte(std::uint32_t offset) const { return offset < m_length ? m_bytes[offset] : 0; }
    void setByte(std::uint32_t offset, std::uint8_t value);
    // [first, first + count) taken from source, clipped to the image.
    void write(std::uint32_t first, const std::uint8_t* source, std::uint32_t count);
    // Null unless [offset, offset + count) lies in the image.
    std::uint8_t* pointer(std::uint32_t offset, std::uint32_t count);
    // [first, first + count) (clipped) may have changed through pointer().
    void written(std::uint32_t first, std::uint32_t count);

    bool marked(std::uint32_t offset) const { return offset < m_length && (m_marks[offset / 8] >> (offset & 7)) & 1; }
    void setMark(std::uint32_t offset, bool flag);
    enum class MarkChange { Set, Clear, Invert };
    void changeAllMarks(MarkChange change);
    std::uint32_t markCount() const;

    // Observers are told in the order they were added; not owned.
    void addObserver(ImageObserver* observer);
    void removeObserver(ImageObserver* observer);

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_marks;
    std::uint32_t m_length = 0;
    std::vector<ImageObserver*> m_observers;
};

} // namespace quorvel::image
