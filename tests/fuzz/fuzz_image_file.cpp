// The raw image loader over arbitrary file contents and chip sizes: an
// accepted file gives exactly the chip's first bytes, a short file is refused
// with one message, a long one loads with one message saying the rest was
// left out, and what we write reads back the same.
#include <unistd.h>

#include <QString>

#include <filesystem>
#include <fstream>

#include "fuzz_input.h"
#include "quorvel/image/image_files.h"

using namespace quorvel;

namespace {

std::string tempPath(const char* what) {
    return (fuzz::scratchFolder() /
            ("quorvel-fuzz-" + std::string(what) + "-" + std::to_string(getpid()) + ".bin"))
        .string();
}

fuzz::QuietMessageBoxes g_boxes;
const bool g_installed = (platform::setMessageBoxService(&g_boxes), true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)g_installed;
    fuzz::Input in(data, size);
    const std::uint32_t chipSize = in.number(2) + 1;
    const std::string_view contents = in.rest();
    const std::string path = tempPath("in");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;

    g_boxes.shown = 0;
    const auto image = image::readImageFile(QString::fromStdString(path), chipSize);
    if (contents.size() < chipSize) {
        if (image || g_boxes.shown != 1) fuzz::fail("a short file is not refused with one message");
    } else {
        if (!image || image->size() != chipSize ||
            std::string_view(reinterpret_cast<const char*>(image->data()), chipSize) != contents.substr(0, chipSize))
            fuzz::fail("an image is not the file's first bytes");
        if (g_boxes.shown != (contents.size() > chipSize ? 1u : 0u))
            fuzz::fail("a long file is loaded without its one message, or a fitting one with a message");
        g_boxes.shown = 0;
        const std::string out = tempPath("out");
        if (!image::writeImageFile(QString::fromStdString(out), image->data(), chipSize))
            fuzz::fail("writing the image failed");
        const auto back = image::readImageFile(QString::fromStdString(out), chipSize);
        if (!back || *back != *image) fuzz::fail("a written image does not read back");
        std::filesystem::remove(out);
    }
    std::filesystem::remove(path);
    return 0;
}
