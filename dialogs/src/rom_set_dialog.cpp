#include "quorvel/dialogs/rom_set_dialog.h"

#include <QComboBox>

namespace quorvel::dialogs {
namespace {

constexpr unsigned kChipCounts[] = {1, 2, 4};

} // namespace

CRomSetDlg::CRomSetDlg(QWidget* parent, const std::optional<image::RomLane>& current)
    : TemplateDialog(parent, QStringLiteral("ROM set part"), 176, 82), m_initial(current) {
    addLabel(-1, QStringLiteral("Chips in the set:"), 7, 9, 64, 8);
    auto* chips = place(new QComboBox, kChips, 74, 7, 95, 40);
    chips->addItems({QStringLiteral("One chip"), QStringLiteral("2 chips (16-bit bus)"),
                     QStringLiteral("4 chips (32-bit bus)")});
    addLabel(-1, QStringLiteral("This chip:"), 7, 27, 64, 8);
    place(new QComboBox, kPart, 74, 25, 95, 60);
    addLabel(-1, QStringLiteral("Each chip takes:"), 7, 45, 64, 8);
    auto* width = place(new QComboBox, kWidth, 74, 43, 95, 40);
    width->addItems({QStringLiteral("a byte in turn"), QStringLiteral("a 16-bit word in turn")});
    addButton(1, QStringLiteral("OK"), 34, 62, 50, 14, true);
    addButton(2, QStringLiteral("Cancel"), 92, 62, 50, 14);
    // The template's heights include the open list; closed, a box is one line.
    for (int id : {kChips, kPart, kWidth}) {
        auto* box = findControlAs<QComboBox>(this, id);
        box->resize(box->width(), box->sizeHint().height());
    }
    // The part list names the lanes, which depend on both other choices.
    const auto refill = [this](int) { fillParts(0); };
    connect(chips, &QComboBox::currentIndexChanged, this, refill);
    connect(width, &QComboBox::currentIndexChanged, this, refill);
}

void CRomSetDlg::onInitDialog() {
    TemplateDialog::onInitDialog();
    auto* chips = findControlAs<QComboBox>(this, kChips);
    auto* width = findControlAs<QComboBox>(this, kWidth);
    const QSignalBlocker quietChips(chips), quietWidth(width);
    chips->setCurrentIndex(!m_initial ? 0 : m_initial->chips == 2 ? 1 : 2);
    width->setCurrentIndex(m_initial && m_initial->width == 2 ? 1 : 0);
    fillParts(m_initial ? m_initial->part : 0);
}

void CRomSetDlg::fillParts(unsigned part) {
    const unsigned count = kChipCounts[std::max(0, findControlAs<QComboBox>(this, kChips)->currentIndex())];
    const unsigned width = findControlAs<QComboBox>(this, kWidth)->currentIndex() == 1 ? 2 : 1;
    auto* parts = findControlAs<QComboBox>(this, kPart);
    parts->clear();
    findControlAs<QComboBox>(this, kWidth)->setEnabled(count > 1);
    parts->setEnabled(count > 1);
    if (count == 1) {
        parts->addItem(QStringLiteral("the whole image"));
        return;
    }
    for (unsigned k = 0; k < count; ++k)
        parts->addItem(QString::fromStdString(image::laneName({count, k, width})));
    parts->setCurrentIndex(int(std::min(part, count - 1)));
}

std::optional<image::RomLane> CRomSetDlg::lane() const {
    const unsigned count = kChipCounts[std::max(0, findControlAs<QComboBox>(this, kChips)->currentIndex())];
    if (count == 1) return std::nullopt;
    return image::RomLane{count, unsigned(std::max(0, findControlAs<QComboBox>(this, kPart)->currentIndex())),
                            findControlAs<QComboBox>(this, kWidth)->currentIndex() == 1 ? 2u : 1u};
}

std::optional<std::optional<image::RomLane>> runRomSetDialog(QWidget* parent,
                                                               const std::optional<image::RomLane>& current) {
    CRomSetDlg dialog(parent, current);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.lane();
}

} // namespace quorvel::dialogs
