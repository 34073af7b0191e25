// The Options menu's "General" (32791, dialog 134) and "Device" (32792,
// dialog 135) dialogs. Both work on copies and store only on OK.
#pragma once

#include <cstdint>
#include <string>

#include "quorvel/dialogs/dialog_frame.h"
#include "quorvel/host/settings.h"
#include "quorvel/module_abi.h"

namespace quorvel::host {

// Five check boxes: forcewr, checkwr, conformation, markclear, testins. True after OK.
bool runGeneralOptions(QWidget* parent, HostSettings& settings, ControlBlock& cb);
// Vcc, Vpp and Vid from the bound driver's tables. True after OK; the caller
// then shows the voltages again (UpdateVoltagePanes).
bool runDeviceOptions(QWidget* parent, ControlBlock& cb);

class CGeneralOptionsDlg : public dialogs::TemplateDialog {
    Q_OBJECT
public:
    enum ControlId { kForceWrite = 1018, kWriteCheck = 1019, kConformation = 1020, kMarkClear = 1021, kTestInsertion = 1022,
                     kReadTwice = 1026 };
    CGeneralOptionsDlg(QWidget* parent, HostSettings& settings, ControlBlock& cb);
    // On OK: each check box's state (0 or 1) into its value.
    void apply();

protected:
    bool doDataExchange(bool save) override;

private:
    // Copies, applied only on OK.
    std::uint8_t m_forcewr, m_checkwr, m_conformation, m_markclear, m_testins, m_readtwice;
    HostSettings& m_settings;
    ControlBlock& m_cb;
};

class CDeviceOptionsDlg : public dialogs::TemplateDialog {
    Q_OBJECT
public:
    enum ControlId { kVccList = 1023, kVppList = 1024, kVidList = 1025 };
    CDeviceOptionsDlg(QWidget* parent, ControlBlock& cb);
    // On OK: entry i of each table for a list with selection i, else 0.
    void apply();

private:
    ControlBlock& m_cb;
};

}  // namespace quorvel::host
