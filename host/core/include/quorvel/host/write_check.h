// The host's check before the first pulse of a Write: the chip as read
// compared with the image. Programming only moves bits away from the erased
// state, so a byte whose image value needs a bit back at the erased state
// cannot be written without an erase; bytes that already hold the image need
// no pulse at all.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::host {

struct ImageFit {
    std::uint32_t size = 0;
    std::uint32_t held = 0;          // bytes that already hold the image
    std::uint32_t conflicts = 0;     // bytes that need a bit back at the erased state
    std::uint32_t firstConflict = 0; // address of the first of them
    std::uint8_t chipByte = 0;       // the chip's and the image's byte there
    std::uint8_t imageByte = 0;
    std::uint8_t erased = 0xFF;      // the erased byte of the part (emptyval)

    bool fits() const { return conflicts == 0; }
    bool allHeld() const { return held == size; }
};

// chip and image hold size bytes each.
ImageFit compareForWrite(const std::uint8_t* chip, const std::uint8_t* image, std::uint32_t size,
                         std::uint8_t erased);

// True when programming can turn chip into image without an erase.
inline bool byteTakes(std::uint8_t chip, std::uint8_t image, std::uint8_t erased) {
    // Bits the image wants at the erased value while the chip has them programmed.
    return ((chip ^ image) & static_cast<std::uint8_t>(~(image ^ erased))) == 0;
}

// "32,768": thousands separated by commas, whatever the locale.
std::string groupedNumber(std::uint64_t n);

// "from 0 to 1" for a part that erases to FF.
std::string unprogrammableDirection(std::uint8_t erased);

// "the chip cannot take the image: 1,568 bytes need a bit turned from 0 to 1,
// the first at 00000100 (the chip holds 41, the image 0F)"; image names the image.
std::string cannotTakeText(const ImageFit& fit, const std::string& image = "the image");

// "the chip already holds 31,200 of 32,768 bytes"
std::string heldText(const ImageFit& fit);

} // namespace quorvel::host
