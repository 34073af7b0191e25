#include "quorvel/image/image_files.h"

#include <QFile>
#include <QFileInfo>

#include <span>
#include <string>

#include "quorvel/image/image_formats.h"
#include "quorvel/image/rom_set_files.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/module_abi.h"

namespace quorvel::image {

namespace {

void cantOpen(const QString& path)
{
    platform::messageBox("Can't open file: " + QFileInfo(path).fileName().toStdString(), QV_MB_OK);
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

std::optional<std::vector<std::uint8_t>> readImageFile(const QString& path, std::uint32_t size,
                                                       std::uint8_t emptyByte, std::optional<ImageFormat> format,
                                                       const std::optional<RomLane>& lane, ReadOptions* addressing)
{
    // One loader for the program and the CLI: raw, Intel HEX or S-record as
    // asked, else by the file's name, else by its first bytes. A long raw
    // file loads its first bytes, as it always has, but the user hears of the rest.
    ReadOptions read = addressing ? *addressing : ReadOptions{};
    const std::string file = nativePath(path);
    LoadResult loaded = loadChipImage(file, size, emptyByte, format, lane, LongRawFile::TakeFirstBytes, read);
    if (!loaded.ok && loaded.suggestedOffset) {
        // ROM code at its CPU address: offer the window its data lies in.
        const std::string window = addressText(*loaded.suggestedOffset);
        const std::string question = loaded.error + ".\n\nLoad the file with the address offset " + window +
                                     ", so that its address " + window + " is chip address 0?";
        if (platform::messageBox(question, QV_MB_YESNO | QV_MB_ICONQUESTION) != QV_IDYES) return std::nullopt;
        read.offset = *loaded.suggestedOffset;
        loaded = loadChipImage(file, size, emptyByte, format, lane, LongRawFile::TakeFirstBytes, read);
    }
    if (!loaded.ok) {
        if (read.overlap == Overlap::Refuse && loaded.error.find(" already holds ") != std::string::npos)
            loaded.error += " (Open's \"Where records overlap, the later one wins\" keeps the later record's bytes)";
        platform::messageBox(loaded.error, QV_MB_OK);
        return std::nullopt;
    }
    if (addressing) *addressing = read;
    if (!loaded.warnings.empty()) {
        std::string told;
        for (const std::string& warning : loaded.warnings) told += (told.empty() ? "" : "\n") + warning;
        platform::messageBox(told, QV_MB_OK | QV_MB_ICONWARNING);
    }
    if (!loaded.notice.empty()) platform::messageBox(loaded.notice, QV_MB_OK);
    return std::move(loaded.bytes);
}

bool writeImageFile(const QString& path, const std::uint8_t* data, std::uint32_t size,
                    std::optional<ImageFormat> chosen, const std::optional<RomLane>& lane, std::uint8_t emptyByte,
                    std::uint32_t offset)
{
    // The same writer as the CLI: an unnamed file that replaces the target
    // only when complete; links and devices as they are.
    const std::string target = nativePath(path);
    if (!checkSavable(target).ok) {
        cantOpen(path);
        return false;
    }
    const ImageFormat format = chosen.value_or(formatForSave(target));
    const std::uint32_t base = format == ImageFormat::Raw ? 0 : offset;
    if (lane) {
        // Into its lane of a set file: a file that is not the set's size is told as such.
        const SaveResult saved = saveChipImage(target, std::span(data, size), format, emptyByte, lane, base);
        if (!saved.ok) platform::messageBox(saved.error, QV_MB_OK);
        return saved.ok;
    }
    if (std::uint64_t(base) + size > (std::uint64_t(1) << 32)) {
        platform::messageBox("The address offset " + addressText(base) + " puts the image's " + std::to_string(size) +
                                 " bytes past 4 GiB",
                             QV_MB_OK);
        return false;
    }
    if (!saveImage(target, std::span(data, size), format, base).ok) {
        platform::messageBox("Error writing " + std::to_string(size) + " bytes", QV_MB_OK);
        return false;
    }
    return true;
}

} // namespace quorvel::image
