#include "quorvel/image/image_model.h"

#include <algorithm>
#include <bit>

namespace quorvel::image {

void ImageModel::replace(const std::uint8_t* data, std::uint32_t length)
{
    m_bytes.clear();
    m_marks.clear();
    m_length = data ? length : 0;
    if (data) {
        m_bytes.assign(data, data + length);
        m_marks.assign((std::uint64_t(length) + 7) / 8, 0);
    }
    m_bytes.shrink_to_fit();
    m_marks.shrink_to_fit();
    for (ImageObserver* o : m_observers) o->imageReplaced();
}

void ImageModel::reset(std::uint32_t length, std::uint8_t fill)
{
    const std::vector<std::uint8_t> blank(length, fill);
    replace(blank.data(), length);
}

void ImageModel::setByte(std::uint32_t offset, std::uint8_t value)
{
    if (offset >= m_length) return;
    const std::uint8_t before = m_bytes[offset];
    m_bytes[offset] = value;
    for (ImageObserver* o : m_observers) o->byteChanged(offset, before, value);
}

void ImageModel::write(std::uint32_t first, const std::uint8_t* source, std::uint32_t count)
{
    if (first >= m_length) return;
    count = std::min(count, m_length - first);
    std::copy(source, source + count, m_bytes.begin() + first);
    written(first, count);
}

std::uint8_t* ImageModel::pointer(std::uint32_t offset, std::uint32_t count)
{
    if (m_bytes.empty() || std::uint64_t(offset) + count > m_length) return nullptr;
    return m_bytes.data() + offset;
}

void ImageModel::written(std::uint32_t first, std::uint32_t count)
{
    if (first >= m_length) return;
    count = std::min(count, m_length - first);
    for (ImageObserver* o : m_observers) o->rangeChanged(first, count);
}

void ImageModel::setMark(std::uint32_t offset, bool flag)
{
    if (offset >= m_length) return;
    const std::uint8_t bit = std::uint8_t(1u << (offset & 7));
    const bool before = (m_marks[offset / 8] & bit) != 0;
    if (flag)
        m_marks[offset / 8] |= bit;
    else
        m_marks[offset / 8] &= std::uint8_t(~bit);
    for (ImageObserver* o : m_observers) o->markChanged(offset, before, flag);
}

void ImageModel::changeAllMarks(MarkChange change)
{
    for (std::uint8_t& b : m_marks)
        b = change == MarkChange::Invert ? std::uint8_t(~b) : change == MarkChange::Set ? 0xFF : 0x00;
    for (ImageObserver* o : m_observers) o->rangeChanged(0, m_length);
}

std::uint32_t ImageModel::markCount() const
{
    std::uint32_t n = 0;
    for (std::uint32_t a = 0; a < m_length; ++a) n += marked(a) ? 1 : 0;
    return n;
}

void ImageModel::addObserver(ImageObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ImageModel::removeObserver(ImageObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

} // namespace quorvel::image
