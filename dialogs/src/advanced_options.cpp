#include "quorvel/dialogs/advanced_options.h"

#include <QComboBox>
#include <limits>
#include <string>
#include <vector>

#include "quorvel/dialogs/dyn_dialog.h"
#include "quorvel/host/option_table.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::dialogs {
namespace {

constexpr std::uint32_t kLabelStyle = kWsChild | kWsVisible;                            // 0x50000000
constexpr std::uint32_t kEditStyle = kWsChild | kWsVisible | kWsTabStop;                // 0x50010000
constexpr std::uint32_t kReadOnlyEditStyle = kEditStyle | kWsDisabled;                  // 0x58010000
constexpr std::uint32_t kAlgorithmListStyle = 0x50230043;  // child, visible, vscroll, group, tabstop, drop-down list, autohscroll
constexpr std::uint32_t kButtonStyle = kWsChild | kWsVisible | kWsTabStop;                // 0x50010000

std::string decimalText(std::int32_t value) { return std::to_string(value); }

}  // namespace

std::int32_t leadingDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

bool runAdvancedOptions(QWidget* parent, ControlBlock& cb, const host::ChipList& chips) {
    if (!cb.options) {
        platform::messageBox("No Advanced Options", QV_MB_OK);
        return false;
    }
    OptionDescriptor* table = cb.options;
    const size_t count = host::optionCount(table);
    const std::vector<OptionDescriptor> savedTable(table, table + count);
    const std::uint8_t savedWralg = cb.wralg;
    std::vector<std::string> texts(count);  // the value of entry k while the dialog runs

    CDynDialogEx dialog(parent);
    dialog.SetCaption("Advanced Options");
    dialog.SetAddOkCancel(false);  // added below, under the last row rather than 12 units per control down
    std::vector<DynListEntry> algorithms;
    for (const host::AlgDef& def : chips.algDefs()) algorithms.push_back({def.name, &def});
    dialog.SetListEntries(std::move(algorithms));

    int algorithmListId = 0;
    for (size_t k = 0; k < count; ++k) {
        const OptionDescriptor& entry = table[k];
        const bool wrAlg = host::isAlgorithmOption(entry);
        if (wrAlg && cb.wralg == host::kNoAlgorithm) continue;  // its row stays empty
        const int top = 10 + 13 * int(k);
        const DynRect label{10, top, 50, top + 11};
        dialog.AddControl("STATIC", host::optionName(entry), kLabelStyle, 0, &label);
        if (!wrAlg) {
            texts[k] = decimalText(entry.value);
            const DynRect edit{60, top, 120, top + 11};
            const bool editable = host::isEditableOption(entry);
            dialog.AddControl("EDIT", "", editable ? kEditStyle : kReadOnlyEditStyle, kWsExClientEdge, &edit,
                              &texts[k]);
        } else {
            const DynRect list{60, top, 120, top + 61};
            algorithmListId = dialog.AddControl("COMBOBOX", "", kAlgorithmListStyle, 0, &list);
            dialog.SetInitialListSelection(cb.wralg);
        }
    }

    const int buttonsTop = 10 + 13 * int(count) + 6;
    const DynRect ok{10, buttonsTop, 60, buttonsTop + 14};
    const DynRect cancel{65, buttonsTop, 115, buttonsTop + 14};
    dialog.AddControlOfKind(kKindButton, "OK", kButtonStyle, 0, &ok, nullptr, QV_IDOK);
    dialog.AddControlOfKind(kKindButton, "Cancel", kButtonStyle, 0, &cancel, nullptr, QV_IDCANCEL);

    QObject::connect(&dialog, &CDynDialogEx::commandForwarded, &dialog, [&](int id, int notifyCode) {
        if (!algorithmListId || id != algorithmListId || notifyCode != kCbnSelChange) return;
        auto* list = qobject_cast<QComboBox*>(dialog.control(id));
        if (!list || list->currentIndex() < 0) return;
        host::chooseAlgorithm(cb, chips, std::uint8_t(list->currentIndex()));
        for (size_t k = 0; k < count; ++k)
            if (!host::isAlgorithmOption(table[k])) texts[k] = decimalText(table[k].value);
        dialog.UpdateData(false);  // replaces whatever was typed
    });

    const int result = dialog.DoModal();
    if (result == QV_IDOK) {
        for (size_t k = 0; k < count; ++k)
            if (!host::isAlgorithmOption(table[k])) table[k].value = leadingDecimal(texts[k]);
        return true;
    }
    if (algorithmListId) {
        std::copy(savedTable.begin(), savedTable.end(), table);
        cb.wralg = savedWralg;
    }
    return false;
}

}  // namespace quorvel::dialogs
