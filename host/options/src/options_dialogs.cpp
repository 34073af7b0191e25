#include "quorvel/options/options_dialogs.h"

#include <QCheckBox>
#include <QComboBox>

#include "quorvel/dialogs/ddx.h"
#include "quorvel/host/voltage_text.h"

namespace quorvel::host {
namespace {

struct CheckRow {
    int id;
    const char* text;
    int left, top, width, height;
};
constexpr CheckRow kGeneralRows[] = {
    {CGeneralOptionsDlg::kForceWrite, "Force write", 7, 7, 51, 10},
    {CGeneralOptionsDlg::kWriteCheck, "Write check", 7, 20, 55, 10},
    {CGeneralOptionsDlg::kConformation, "Conformation", 7, 33, 57, 10},
    {CGeneralOptionsDlg::kMarkClear, "Mark clear after operation", 7, 47, 97, 10},
    {CGeneralOptionsDlg::kTestInsertion, "Test chip insertion", 7, 60, 73, 10},
    {CGeneralOptionsDlg::kReadTwice, "Read twice and compare", 7, 73, 97, 10},
};

struct VoltageList {
    int id;
    const uint16_t* ControlBlock::*table;
    uint16_t ControlBlock::*value;
    int left;
    const char* label;
    int labelLeft;
};
constexpr VoltageList kVoltageLists[] = {
    {CDeviceOptionsDlg::kVccList, &ControlBlock::VccTable, &ControlBlock::vcc, 7, "Vcc", 7},
    {CDeviceOptionsDlg::kVppList, &ControlBlock::VppTable, &ControlBlock::vpp, 68, "Vpp", 69},
    {CDeviceOptionsDlg::kVidList, &ControlBlock::VidTable, &ControlBlock::vid, 129, "Vid", 130},
};

}  // namespace

CGeneralOptionsDlg::CGeneralOptionsDlg(QWidget* parent, HostSettings& settings, ControlBlock& cb)
    : TemplateDialog(parent, QStringLiteral("General Options"), 124, 125),
      m_forcewr(cb.forcewr ? 1 : 0),
      m_checkwr(cb.checkwr ? 1 : 0),
      m_conformation(settings.conformation ? 1 : 0),
      m_markclear(settings.markclear ? 1 : 0),
      m_testins(cb.testins ? 1 : 0),
      m_readtwice(settings.readtwice ? 1 : 0),
      m_settings(settings),
      m_cb(cb) {
    for (const CheckRow& row : kGeneralRows)
        place(new QCheckBox(QString::fromLatin1(row.text)), row.id, row.left, row.top, row.width, row.height);
    addButton(1, QStringLiteral("OK"), 7, 104, 50, 14, true);
    addButton(2, QStringLiteral("Cancel"), 67, 104, 50, 14);
}

bool CGeneralOptionsDlg::doDataExchange(bool save) {
    std::uint8_t* values[] = {&m_forcewr, &m_checkwr, &m_conformation, &m_markclear, &m_testins, &m_readtwice};
    for (size_t i = 0; i < std::size(kGeneralRows); ++i)
        dialogs::ddxCheck(dialogs::findControlAs<QCheckBox>(this, kGeneralRows[i].id), *values[i], save);
    return true;
}

void CGeneralOptionsDlg::apply() {
    m_cb.forcewr = m_forcewr;
    m_cb.checkwr = m_checkwr;
    m_settings.conformation = m_conformation;
    m_settings.markclear = m_markclear;
    m_cb.testins = m_testins;
    m_settings.readtwice = m_readtwice;
}

bool runGeneralOptions(QWidget* parent, HostSettings& settings, ControlBlock& cb) {
    CGeneralOptionsDlg dialog(parent, settings, cb);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.apply();
    return true;
}

CDeviceOptionsDlg::CDeviceOptionsDlg(QWidget* parent, ControlBlock& cb)
    : TemplateDialog(parent, QStringLiteral("Device options"), 186, 60), m_cb(cb) {
    for (const VoltageList& v : kVoltageLists) {
        auto* list = place(new QComboBox, v.id, v.left, 7, 50, 65);
        list->resize(list->width(), std::min(list->height(), list->sizeHint().height()));
        const uint16_t* table = cb.*v.table;
        const std::string current = formatVoltage(cb.*v.value);
        int match = -1;
        for (uint16_t i = 0; table && i < table[0]; ++i) {
            const std::string text = formatVoltage(table[1 + i]);
            list->addItem(QString::fromStdString(text));
            if (match < 0 && text == current) match = i;
        }
        list->setCurrentIndex(match);
        list->setEnabled(match >= 0);
        addLabel(-1, QString::fromLatin1(v.label), v.labelLeft, 22, 49, 10);
    }
    addButton(1, QStringLiteral("OK"), 39, 39, 50, 14, true);
    addButton(2, QStringLiteral("Cancel"), 99, 39, 50, 14);
}

void CDeviceOptionsDlg::apply() {
    for (const VoltageList& v : kVoltageLists) {
        auto* list = dialogs::findControlAs<QComboBox>(this, v.id);
        const uint16_t* table = m_cb.*v.table;
        const int i = list->isEnabled() ? list->currentIndex() : -1;
        m_cb.*v.value = (table && i >= 0 && i < table[0]) ? table[1 + i] : 0;
    }
}

bool runDeviceOptions(QWidget* parent, ControlBlock& cb) {
    CDeviceOptionsDlg dialog(parent, cb);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.apply();
    return true;
}

}  // namespace quorvel::host
