#include "quorvel/image/buffer_ops.h"

#include <cstdio>

#include "quorvel/image/crc32.h"

namespace quorvel::image {
namespace {

// The image memory in one piece when the owner can give it; a digest over an
// owner that cannot falls back to reading byte by byte.
const std::uint8_t* wholeImage(platform::ImageOwner& image, std::uint32_t size) {
    return size ? image.dataPtr(0, size) : nullptr;
}

template <class Consume>
void forEachChunk(platform::ImageOwner& image, std::uint32_t size, Consume consume) {
    if (size == 0) return;
    if (const std::uint8_t* data = wholeImage(image, size)) {
        consume(data, size);
        return;
    }
    std::uint8_t chunk[4096];
    for (std::uint32_t at = 0; at < size;) {
        std::uint32_t n = 0;
        while (n < sizeof chunk && at < size) chunk[n++] = std::uint8_t(image.getByte(at++));
        consume(chunk, n);
    }
}

}  // namespace

void fillImage(platform::ImageOwner& image, std::uint32_t size, std::uint8_t value) {
    for (std::uint32_t i = 0; i < size; ++i) image.setByte(i, value);
    image.requestRepaint();
}

void xorImage(platform::ImageOwner& image, std::uint32_t size, std::uint8_t value) {
    for (std::uint32_t i = 0; i < size; ++i) image.setByte(i, std::uint8_t(image.getByte(i) ^ value));
    image.requestRepaint();
}

void swapImageBytes(platform::ImageOwner& image, std::uint32_t size) {
    for (std::uint32_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t first = std::uint8_t(image.getByte(i));
        const std::uint8_t second = std::uint8_t(image.getByte(i + 1));
        image.setByte(i, second);
        image.setByte(i + 1, first);
    }
    image.requestRepaint();
}

std::uint16_t imageChecksum(platform::ImageOwner& image, std::uint32_t size) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) sum += std::uint8_t(image.getByte(i));
    return std::uint16_t(sum);
}

std::uint32_t imageCrc32(platform::ImageOwner& image, std::uint32_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    forEachChunk(image, size, [&](const std::uint8_t* data, std::uint32_t n) { crc = crc32Update(crc, data, n); });
    return crc;
}

Md5::Digest imageMd5(platform::ImageOwner& image, std::uint32_t size) {
    Md5 md5;
    forEachChunk(image, size, [&](const std::uint8_t* data, std::uint32_t n) { md5.update(data, n); });
    return md5.finish();
}

std::string checksumText(std::uint16_t sum) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", unsigned(sum));
    return text;
}

std::string crc32Text(std::uint32_t crc) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", unsigned(crc));
    return text;
}

std::string crc32BoxText(std::uint32_t jamcrc) {
    return "JAMCRC: " + crc32Text(jamcrc) + "\nCRC-32: " + crc32Text(~jamcrc) + " (as crc32, zlib and Python give)";
}

std::string md5Text(const Md5::Digest& digest) { return digestHex(digest); }

}  // namespace quorvel::image
