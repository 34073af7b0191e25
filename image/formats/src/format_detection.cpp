// Which format a file is in: its name first, else its first line.
#include <array>
#include <cctype>

#include "quorvel/image/image_formats.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::image {

namespace {

struct NamedFormat {
    std::string_view name;
    ImageFormat format;
};

// Names accepted by --format and the like; the first of each is the canonical one.
constexpr std::array<NamedFormat, 8> kFormatNames{{
    {"raw", ImageFormat::Raw},
    {"bin", ImageFormat::Raw},
    {"ihex", ImageFormat::IntelHex},
    {"hex", ImageFormat::IntelHex},
    {"intel", ImageFormat::IntelHex},
    {"srec", ImageFormat::SRecord},
    {"srecord", ImageFormat::SRecord},
    {"s19", ImageFormat::SRecord},
}};

constexpr std::array<NamedFormat, 12> kExtensions{{
    {"hex", ImageFormat::IntelHex},
    {"ihx", ImageFormat::IntelHex},
    {"ihex", ImageFormat::IntelHex},
    {"s19", ImageFormat::SRecord},
    {"s28", ImageFormat::SRecord},
    {"s37", ImageFormat::SRecord},
    {"srec", ImageFormat::SRecord},
    {"mot", ImageFormat::SRecord},
    {"bin", ImageFormat::Raw},
    {"rom", ImageFormat::Raw},
    {"raw", ImageFormat::Raw},
    {"img", ImageFormat::Raw},
}};

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string_view formatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::IntelHex: return "ihex";
    case ImageFormat::SRecord: return "srec";
    case ImageFormat::Raw: break;
    }
    return "raw";
}

std::optional<ImageFormat> parseFormatName(std::string_view name) {
    for (const NamedFormat& entry : kFormatNames)
        if (platform::equalsNoCase(entry.name, name)) return entry.format;
    return std::nullopt;
}

std::optional<ImageFormat> formatFromName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == file.size()) return std::nullopt;
    const std::string_view extension = file.substr(dot + 1);
    for (const NamedFormat& entry : kExtensions)
        if (platform::equalsNoCase(entry.name, extension)) return entry.format;
    return std::nullopt;
}

ImageFormat formatFromContents(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);  // a UTF-8 byte-order mark
    std::size_t pos = 0;
    std::string_view line;
    // The first line that is not blank or a comment ('#' or ';').
    while (pos < head.size()) {
        while (pos < head.size() && (head[pos] == ' ' || head[pos] == '\t' || head[pos] == '\r' || head[pos] == '\n'))
            ++pos;
        std::size_t end = pos;
        while (end < head.size() && head[end] != '\r' && head[end] != '\n') ++end;
        line = head.substr(pos, end - pos);
        pos = end;
        if (line.empty() || (line[0] != '#' && line[0] != ';')) break;
        // A comment must be text; a binary file that starts with '#' is raw.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return ImageFormat::Raw;
        line = {};
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.size() < 2) return ImageFormat::Raw;
    std::string_view digits;
    ImageFormat format = ImageFormat::Raw;
    if (line[0] == ':') {
        digits = line.substr(1);
        format = ImageFormat::IntelHex;
    } else if ((line[0] == 'S' || line[0] == 's') && line[1] >= '0' && line[1] <= '9') {
        digits = line.substr(2);
        format = ImageFormat::SRecord;
    } else {
        return ImageFormat::Raw;
    }
    // A raw image that merely starts with ':' or "S1" goes on with binary bytes.
    if (digits.empty()) return ImageFormat::Raw;
    for (char c : digits)
        if (!isHexDigit(c)) return ImageFormat::Raw;
    return format;
}

ImageFormat formatForSave(std::string_view path) { return formatFromName(path).value_or(ImageFormat::Raw); }

}  // namespace quorvel::image
