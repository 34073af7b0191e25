#include "quorvel/host/write_check.h"

#include <cstdio>

namespace quorvel::host {

ImageFit compareForWrite(const std::uint8_t* chip, const std::uint8_t* image, std::uint32_t size,
                         std::uint8_t erased) {
    ImageFit fit;
    fit.size = size;
    fit.erased = erased;
    for (std::uint32_t a = 0; a < size; ++a) {
        const std::uint8_t c = chip[a];
        const std::uint8_t i = image[a];
        if (c == i) {
            ++fit.held;
        } else if (!byteTakes(c, i, erased)) {
            if (fit.conflicts++ == 0) {
                fit.firstConflict = a;
                fit.chipByte = c;
                fit.imageByte = i;
            }
        }
    }
    return fit;
}

std::string groupedNumber(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string unprogrammableDirection(std::uint8_t erased) {
    return erased & 0x80 ? "from 0 to 1" : "from 1 to 0";
}

std::string cannotTakeText(const ImageFit& fit, const std::string& image) {
    char where[96];
    std::snprintf(where, sizeof where, "the first at %08X (the chip holds %02X, the image %02X)", fit.firstConflict,
                  fit.chipByte, fit.imageByte);
    const std::string count = groupedNumber(fit.conflicts);
    return "the chip cannot take " + image + ": " + count + (fit.conflicts == 1 ? " byte needs" : " bytes need") +
           " a bit turned " + unprogrammableDirection(fit.erased) + ", " + where;
}

std::string heldText(const ImageFit& fit) {
    return "the chip already holds " + groupedNumber(fit.held) + " of " + groupedNumber(fit.size) + " bytes";
}

} // namespace quorvel::host
