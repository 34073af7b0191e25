#include "quorvel/host/image_buffer.h"

namespace quorvel::host {

std::uint32_t ImageBuffer::imageSize() const { return m_image.length(); }

int ImageBuffer::getByte(std::uint32_t address) { return m_image.byte(address); }

void ImageBuffer::setByte(std::uint32_t address, std::uint8_t value) { m_image.setByte(address, value); }

std::uint8_t* ImageBuffer::dataPtr(std::uint32_t address, std::uint32_t length) {
    return m_image.pointer(address, length);
}

void ImageBuffer::setMark(std::uint32_t address, bool marked) { m_image.setMark(address, marked); }

void ImageBuffer::resetImage(std::uint32_t size, std::uint8_t fill) { m_image.reset(size, fill); }

void ImageBuffer::setData(std::vector<std::uint8_t> bytes) {
    m_image.replace(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool ImageBuffer::marked(std::uint32_t address) const { return m_image.marked(address); }

std::uint32_t ImageBuffer::markCount() const { return m_image.markCount(); }

void ImageBuffer::clearMarks() { m_image.changeAllMarks(image::ImageModel::MarkChange::Clear); }

} // namespace quorvel::host
