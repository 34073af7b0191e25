// The Buffer menu's operations over the whole chip image. They reach the image
// only through the owner's byte operations (so marks, selection and caret stay
// as they are) and take the length from the ControlBlock's chip size.
#pragma once

#include <cstdint>
#include <string>

#include "quorvel/image/md5.h"
#include "quorvel/platform/image_owner.h"

namespace quorvel::image {

// Every byte 0..size-1 := value.
void fillImage(platform::ImageOwner& image, std::uint32_t size, std::uint8_t value);
// Every byte 0..size-1 ^= value.
void xorImage(platform::ImageOwner& image, std::uint32_t size, std::uint8_t value);
// Exchanges bytes i and i+1 for i = 0, 2, 4 ... while i+1 < size; an odd last byte stays.
void swapImageBytes(platform::ImageOwner& image, std::uint32_t size);

// Sum of the bytes modulo 65536.
std::uint16_t imageChecksum(platform::ImageOwner& image, std::uint32_t size);
// JAMCRC over the image memory (see crc32.h).
std::uint32_t imageCrc32(platform::ImageOwner& image, std::uint32_t size);
Md5::Digest imageMd5(platform::ImageOwner& image, std::uint32_t size);

// The texts the menu commands show: "%04X", "%08X" and 32 hex digits.
std::string checksumText(std::uint16_t sum);
std::string crc32Text(std::uint32_t crc);
// What the CRC32 box shows: the JAMCRC above, named, and beside it the common
// CRC-32 (its complement, as crc32, zlib and Python print it), so that a user
// comparing with those tools sees which is which.
std::string crc32BoxText(std::uint32_t jamcrc);
std::string md5Text(const Md5::Digest& digest);

}  // namespace quorvel::image
