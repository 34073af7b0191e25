#include "quorvel/gui/image_file_chooser.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>

#include <array>

namespace quorvel::gui {

namespace {

using image::ImageFormat;

// Any file can be a raw image, so raw lists every file.
constexpr std::array<ImageFilter, 4> kImageFilters{{
    {"All images (*)", std::nullopt, "bin"},
    {"Raw binary (*)", ImageFormat::Raw, "bin"},
    {"Intel HEX (*.hex *.ihx *.ihex)", ImageFormat::IntelHex, "hex"},
    {"S-record (*.s19 *.s28 *.s37 *.srec *.mot)", ImageFormat::SRecord, "s19"},
}};

QStringList filterTexts()
{
    QStringList texts;
    for (const ImageFilter& filter : kImageFilters) texts << QString::fromLatin1(filter.text);
    return texts;
}

const ImageFilter& filterOfFormat(ImageFormat format)
{
    for (const ImageFilter& filter : kImageFilters)
        if (filter.format == format) return filter;
    return kImageFilters[0];
}

// The image options below the dialog's own controls: the address offset,
// and for Open the overlap rule.
struct OptionControls {
    QLineEdit* offset = nullptr;
    QCheckBox* laterWins = nullptr;
};

OptionControls addImageOptions(QFileDialog& dialog, const image::ReadOptions& current, bool open)
{
    OptionControls controls;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) return controls; // a dialog without Qt's own layout has no room for them
    const int row = grid->rowCount();
    auto* label = new QLabel(QStringLiteral("Address offset:"), &dialog);
    controls.offset = new QLineEdit(QString::fromStdString(image::addressText(current.offset)), &dialog);
    controls.offset->setObjectName(QLatin1String(kOffsetFieldName));
    controls.offset->setToolTip(QStringLiteral("The Intel HEX or S-record address that is chip address 0 "
                                               "(hex with 0x, or decimal); a raw file skips this many bytes"));
    controls.offset->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("0[xX][0-9A-Fa-f]{0,8}|[0-9]{0,10}")), controls.offset));
    label->setBuddy(controls.offset);
    grid->addWidget(label, row, 0);
    grid->addWidget(controls.offset, row, 1);
    if (open) {
        controls.laterWins = new QCheckBox(QStringLiteral("Where records overlap, the later one wins"), &dialog);
        controls.laterWins->setObjectName(QLatin1String(kLaterRecordsWinName));
        controls.laterWins->setChecked(current.overlap == image::Overlap::LastWins);
        grid->addWidget(controls.laterWins, row + 1, 1);
    }
    return controls;
}

ChosenFile chosen(QFileDialog& dialog, const OptionControls& controls, image::ReadOptions& addressing)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // An offset that is not one keeps the last one.
    if (controls.offset)
        if (const auto offset = parseOffsetText(controls.offset->text())) addressing.offset = *offset;
    if (controls.laterWins)
        addressing.overlap = controls.laterWins->isChecked() ? image::Overlap::LastWins : image::Overlap::Refuse;
    return {dialog.selectedFiles().first(), imageFilterNamed(dialog.selectedNameFilter()).format, addressing};
}

class DialogFileChooser final : public FileChooser {
public:
    void setAddressing(const image::ReadOptions& addressing) override { m_addressing = addressing; }

    ChosenFile openPath(QWidget* owner) override
    {
        QFileDialog dialog(owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filterTexts());
        const OptionControls controls = addImageOptions(dialog, m_addressing, true);
        return chosen(dialog, controls, m_addressing);
    }

    ChosenFile savePath(QWidget* owner, const QString& initialName) override
    {
        QFileDialog dialog(owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filterTexts());
        const ImageFilter& start =
            filterOfFormat(image::formatForSave(QFile::encodeName(initialName).toStdString()));
        dialog.selectNameFilter(QString::fromLatin1(start.text));
        dialog.setDefaultSuffix(QString::fromLatin1(start.suffix));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& text) {
            dialog.setDefaultSuffix(QString::fromLatin1(imageFilterNamed(text).suffix));
        });
        dialog.selectFile(initialName);
        const OptionControls controls = addImageOptions(dialog, m_addressing, false);
        return chosen(dialog, controls, m_addressing);
    }

private:
    image::ReadOptions m_addressing;
};

} // namespace

std::span<const ImageFilter> imageFilters() { return kImageFilters; }

const ImageFilter& imageFilterNamed(const QString& text)
{
    for (const ImageFilter& filter : kImageFilters)
        if (text == QLatin1String(filter.text)) return filter;
    return kImageFilters[0];
}

std::optional<std::uint32_t> parseOffsetText(const QString& text)
{
    const QString trimmed = text.trimmed();
    const bool hex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    bool ok = false;
    const qulonglong value = hex ? trimmed.mid(2).toULongLong(&ok, 16) : trimmed.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(value);
}

std::unique_ptr<FileChooser> makeDialogFileChooser() { return std::make_unique<DialogFileChooser>(); }

} // namespace quorvel::gui
