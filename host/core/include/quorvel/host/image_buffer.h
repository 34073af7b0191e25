// The chip image (an ImageModel) as the host's services see it. The CLI and
// the tests hold the image in one of these; the GUI's hex editor is the
// other ImageOwner, over a model of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvel/host/services.h"
#include "quorvel/image/image_model.h"

namespace quorvel::host {

class ImageBuffer final : public ImageOwner {
public:
    ImageBuffer() = default;
    ImageBuffer(std::uint32_t size, std::uint8_t fill) { resetImage(size, fill); }

    // ImageOwner. Out-of-range addresses read 0 and change nothing.
    std::uint32_t imageSize() const override;
    int getByte(std::uint32_t address) override;
    void setByte(std::uint32_t address, std::uint8_t value) override;
    std::uint8_t* dataPtr(std::uint32_t address, std::uint32_t length) override;
    void setMark(std::uint32_t address, bool marked) override;
    void requestRepaint() override { ++m_repaintRequests; }
    void resetImage(std::uint32_t size, std::uint8_t fill) override;

    // Replaces the whole image (as opening a file does); clears the marks.
    void setData(std::vector<std::uint8_t> bytes);
    const std::vector<std::uint8_t>& bytes() const { return m_image.bytes(); }
    bool marked(std::uint32_t address) const;
    std::uint32_t markCount() const;
    void clearMarks();
    unsigned repaintRequests() const { return m_repaintRequests; }

private:
    image::ImageModel m_image;
    unsigned m_repaintRequests = 0;
};

} // namespace quorvel::host
