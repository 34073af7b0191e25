// The Open and Save as dialogs of image files. They offer the formats as
// filters, and the filter chosen decides the format: "All images" reads by
// the file's name, else its contents, and saves by the name; each other
// filter is that format whatever the name or the contents say.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <span>

#include "quorvel/image/image_formats.h"

class QWidget;

namespace quorvel::gui {

struct ImageFilter {
    const char* text;                          // as the dialog lists it
    std::optional<image::ImageFormat> format; // none: "All images"
    const char* suffix;                        // added by Save as to a name without one
};
// All images, raw binary, Intel HEX, S-record, in this order.
std::span<const ImageFilter> imageFilters();
// The filter with this text; the first ("All images") for any other.
const ImageFilter& imageFilterNamed(const QString& text);

struct ChosenFile {
    QString path; // empty: Cancel
    std::optional<image::ImageFormat> format;
    // The image options as the dialog left them (the address offset of Intel
    // HEX and S-record files; for Open, the overlap rule); none from a
    // chooser that shows no options.
    std::optional<image::ReadOptions> addressing = std::nullopt;
};

// The file dialogs, so that tests can stand in for the person choosing.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual ChosenFile openPath(QWidget* owner) = 0;
    // Starts on initialName, with the filter of the format its name says.
    virtual ChosenFile savePath(QWidget* owner, const QString& initialName) = 0;
    // The image options the next dialog starts with (the frame keeps them
    // until the program closes).
    virtual void setAddressing(const image::ReadOptions&) {}
};

// The image options' controls in the file dialogs, by object name.
inline constexpr const char* kOffsetFieldName = "imageOffset";
inline constexpr const char* kLaterRecordsWinName = "laterRecordsWin";
// "0x8000" or "32768" -> 0x8000; nullopt for anything else (or past 4 GiB).
std::optional<std::uint32_t> parseOffsetText(const QString& text);

// The platform's file dialogs (Qt's own, the same on every desktop).
std::unique_ptr<FileChooser> makeDialogFileChooser();

} // namespace quorvel::gui
