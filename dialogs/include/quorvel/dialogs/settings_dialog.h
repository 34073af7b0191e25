// Command 32773 "Settings...": dialog 131. Port, driver library, module
// directory, the five editor colours and the editor font, all on copies; OK
// writes them into the host's settings and the bound driver's port and binds
// a newly picked driver. The caller then applies colours and font to the
// editor (ApplyEditorColours, ApplyEditorFont). Check runs the port checks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "quorvel/dialogs/dialog_frame.h"
#include "quorvel/host/host.h"

namespace quorvel::dialogs {

struct SettingsOutcome {
    bool accepted = false;       // OK: settings written; apply colours and font
    bool driverRebound = false;  // a picked driver was bound (whatever the result)
};

SettingsOutcome runSettingsDialog(QWidget* parent, host::Host& host);

class CSettingsDlg : public TemplateDialog {
    Q_OBJECT
public:
    enum ControlId {
        kAddressColour = 1003,
        kHexColour = 1004,
        kAsciiColour = 1005,
        kBackgroundColour = 1006,
        kHighlightColour = 1007,
        kFont = 1008,
        kDriverPath = 1010,
        kBrowse = 1011,
        kModuleList = 1012,
        kModuleAdd = 1013,
        kModuleRemove = 1014,
        kModuleDir = 1015,
        kPort = 1016,
        kCheckPort = 1017,
    };

    CSettingsDlg(QWidget* parent, host::Host& host);

    const host::LogFont& fontCopy() const { return m_font; }
    const std::array<std::uint32_t, 5>& coloursCopy() const { return m_colours; }
    bool driverPicked() const { return m_driverPicked; }

    void accept() override;  // OnOK

protected:
    void onInitDialog() override;
    bool doDataExchange(bool save) override;

private:
    void chooseColour(int index);
    void chooseFont();
    void browseDriver();
    void focusOk();
    // The port checks for the port chosen in the box, in one message box.
    void checkPort();

    host::Host& m_host;
    host::LogFont m_font;
    std::array<std::uint32_t, 5> m_colours;  // address, hex, ASCII, background, highlight
    std::string m_driverPath;
    std::string m_moduleDir;
    bool m_driverPicked = false;
};

}  // namespace quorvel::dialogs
