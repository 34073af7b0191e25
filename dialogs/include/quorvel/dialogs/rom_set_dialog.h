// Buffer > "ROM set part...": whether the image in the editor is one chip of
// a set of two or four, and which one. Open then takes that chip's lane of
// the file, Save as puts the image into that lane of the file.
#pragma once

#include <optional>

#include "quorvel/dialogs/dialog_frame.h"
#include "quorvel/image/rom_set.h"

class QComboBox;

namespace quorvel::dialogs {

class CRomSetDlg : public TemplateDialog {
    Q_OBJECT
public:
    enum ControlId { kChips = 1101, kPart = 1102, kWidth = 1103 };

    // current: the lane in use; nullopt for a single chip.
    CRomSetDlg(QWidget* parent, const std::optional<image::RomLane>& current);

    // What the controls say: nullopt for a single chip.
    std::optional<image::RomLane> lane() const;

protected:
    void onInitDialog() override;

private:
    void fillParts(unsigned part);

    std::optional<image::RomLane> m_initial;
};

// nullopt when cancelled; else the lane chosen (itself nullopt for a single chip).
std::optional<std::optional<image::RomLane>> runRomSetDialog(QWidget* parent,
                                                               const std::optional<image::RomLane>& current);

} // namespace quorvel::dialogs
