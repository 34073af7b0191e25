#include "quorvel/image/rom_set_files.h"

#include <sys/stat.h>

namespace quorvel::image {
namespace {

// A raw set file is the set's size; a shorter one is the wrong file or a
// wrong N, and so is a longer one unless its first bytes are asked for
// (longRaw nullopt: a file to merge into, whose every byte is kept).
std::string rawSizeError(const std::string& file, std::uint64_t want, const RomLane& lane, std::uint32_t chipSize,
                         std::optional<LongRawFile> longRaw) {
    struct stat info {};
    if (file == kStandardStream || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        std::uint64_t(info.st_size) == want)
        return {};
    const bool longer = std::uint64_t(info.st_size) > want;
    if (longer && longRaw == LongRawFile::TakeFirstBytes) return {};
    return file + " is " + std::to_string(info.st_size) + " bytes, but a set of " + std::to_string(lane.chips) +
           " chips of " + std::to_string(chipSize) + " bytes is " + std::to_string(want) + " bytes" + laneSuffix(lane) +
           (longer && longRaw ? " (--truncate takes the first " + std::to_string(want) + " bytes)" : std::string());
}

bool isRaw(const std::string& file, std::optional<ImageFormat> format) {
    if (format) return *format == ImageFormat::Raw;
    return formatFromName(file).value_or(ImageFormat::Raw) == ImageFormat::Raw;
}

std::optional<std::uint32_t> wholeSize(const RomLane& lane, std::uint32_t chipSize) {
    const std::uint64_t size = setSize(lane, chipSize);
    if (size > 0xFFFFFFFFu) return std::nullopt;
    return std::uint32_t(size);
}

} // namespace

std::string laneSuffix(const std::optional<RomLane>& lane) {
    return lane ? " (" + laneName(*lane) + ")" : std::string();
}

LoadResult loadChipImage(const std::string& file, std::uint32_t chipSize, std::uint8_t emptyByte,
                         std::optional<ImageFormat> format, const std::optional<RomLane>& split,
                         LongRawFile longRaw, const ReadOptions& read) {
    if (!split) return loadImage(file, chipSize, emptyByte, format, longRaw, read);
    LoadResult result;
    const std::optional<std::uint32_t> size = wholeSize(*split, chipSize);
    if (!size) {
        result.error = "a set of " + std::to_string(split->chips) + " chips of " + std::to_string(chipSize) +
                       " bytes does not fit in 4 GiB";
        return result;
    }
    if (std::string error = setSizeError(*split, *size); !error.empty()) {
        result.error = error + laneSuffix(split);
        return result;
    }
    if (isRaw(file, format)) {
        if (std::string error = rawSizeError(file, *size, *split, chipSize, longRaw); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    result = loadImage(file, *size, emptyByte, format, longRaw, read);
    if (!result.ok) {
        result.error += laneSuffix(split);
        return result;
    }
    result.bytes = splitLane(result.bytes, *split);
    return result;
}

SaveResult saveChipImage(const std::string& file, std::span<const std::uint8_t> chip, ImageFormat format,
                         std::uint8_t emptyByte, const std::optional<RomLane>& merge, std::uint32_t base) {
    if (!merge) return saveImage(file, chip, format, base);
    SaveResult result;
    const std::uint32_t chipSize = std::uint32_t(chip.size());
    const std::optional<std::uint32_t> size = wholeSize(*merge, chipSize);
    if (!size) {
        result.error = "a set of " + std::to_string(merge->chips) + " chips of " + std::to_string(chipSize) +
                       " bytes does not fit in 4 GiB";
        return result;
    }
    if (std::string error = setSizeError(*merge, *size); !error.empty()) {
        result.error = error + laneSuffix(merge) + "; nothing written";
        return result;
    }
    std::vector<std::uint8_t> whole(*size, emptyByte);
    struct stat info {};
    if (file != kStandardStream && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (format == ImageFormat::Raw) {
            if (std::string error = rawSizeError(file, *size, *merge, chipSize, std::nullopt); !error.empty()) {
                result.error = error + "; nothing written";
                return result;
            }
        }
        ReadOptions read;
        read.offset = base;
        LoadResult existing = loadImage(file, *size, emptyByte, format, LongRawFile::Refuse, read);
        if (!existing.ok) {
            result.error = existing.error + laneSuffix(merge) + "; nothing written";
            return result;
        }
        whole = std::move(existing.bytes);
    }
    mergeLane(whole, chip, *merge);
    return saveImage(file, whole, format, base);
}

} // namespace quorvel::image
