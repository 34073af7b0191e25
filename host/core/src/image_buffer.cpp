#include "quorvel/host/image_buffer.h"

#include <algorithm>

namespace quorvel::host {

std::uint32_t ImageBuffer::imageSize() const { return static_cast<std::uint32_t>(m_bytes.size()); }

int ImageBuffer::getByte(std::uint32_t address) {
    return address < m_bytes.size() ? m_bytes[address] : 0;
}

void ImageBuffer::setByte(std::uint32_t address, std::uint8_t value) {
    if (address < m_bytes.size()) m_bytes[address] = value;
}

std::uint8_t* ImageBuffer::dataPtr(std::uint32_t address, std::uint32_t length) {
    if (std::uint64_t(address) + length > m_bytes.size() || m_bytes.empty()) return nullptr;
    return m_bytes.data() + address;
}

void ImageBuffer::setMark(std::uint32_t address, bool marked) {
    if (address < m_marks.size()) m_marks[address] = marked;
}

void ImageBuffer::resetImage(std::uint32_t size, std::uint8_t fill) {
    m_bytes.assign(size, fill);
    m_marks.assign(size, false);
}

void ImageBuffer::setData(std::vector<std::uint8_t> bytes) {
    m_bytes = std::move(bytes);
    m_marks.assign(m_bytes.size(), false);
}

bool ImageBuffer::marked(std::uint32_t address) const {
    return address < m_marks.size() && m_marks[address];
}

std::uint32_t ImageBuffer::markCount() const {
    return static_cast<std::uint32_t>(std::count(m_marks.begin(), m_marks.end(), true));
}

void ImageBuffer::clearMarks() { std::fill(m_marks.begin(), m_marks.end(), false); }

} // namespace quorvel::host
