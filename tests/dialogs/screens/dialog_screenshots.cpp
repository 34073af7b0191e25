#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "modal_driver.h"
#include "quorvel/dialogs/about_box.h"
#include "quorvel/dialogs/advanced_options.h"
#include "quorvel/dialogs/dyn_dialog.h"
#include "quorvel/dialogs/settings_dialog.h"
#include "quorvel/dialogs/buffer_dialog.h"
#include "quorvel/options/options_dialogs.h"

using namespace quorvel;

namespace {

QString folder;

void save(QWidget& w, const char* name) {
    const QString path = folder + "/" + name + ".png";
    w.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Grabs the next modal dialog, then closes it.
void grabNextModal(const char* name) {
    test::whenModalOpens([name](QDialog& d) {
        save(d, name);
        d.reject();
    });
}

const std::uint16_t kVcc[] = {4, 45, 50, 55, 60};
const std::uint16_t kVpp[] = {32, 55, 65, 75, 85, 95, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150, 155, 160,
                              165, 170, 175, 180, 185, 190, 195, 200, 205, 210, 220, 230, 240, 250, 260};
const std::uint16_t kVid[] = {2, 120, 140};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    folder = argc > 1 ? argv[1] : QDir::currentPath();

    dialogs::CBufferDlg buffer;
    buffer.m_label = "Fill";
    buffer.show();
    save(buffer, "buffer_136");

    ControlBlock cb{};
    cb.VccTable = kVcc;
    cb.VppTable = kVpp;
    cb.VidTable = kVid;
    cb.vcc = 50;
    cb.vpp = 125;
    cb.vid = 130;
    cb.forcewr = 1;
    host::HostSettings settings;
    host::CGeneralOptionsDlg general(nullptr, settings, cb);
    general.show();
    save(general, "general_options_134");
    host::CDeviceOptionsDlg device(nullptr, cb);
    device.show();
    save(device, "device_options_135");

    OptionDescriptor options[] = {{'d', "WrAlg", 0, 0, 0}, {'D', "Vccp", 60, 50, 70}, {'D', "Vccv", 50, 50, 70},
                                  {'D', "Tpw", 100, 100, 0}, {'D', "Nnum", 25, 25, 0}, {'d', "Nmul", 0, 0, 1000},
                                  {0, "", 0, 0, 0}};
    cb.options = options;
    host::ChipList chips;
    chips.parse("chip=27C256\nsize=32K\nalguse=1\nalgdef=Standard 100us\nTpw=100\nalgdef=NMOS 50ms\nTpw=50000\n");
    grabNextModal("advanced_options");
    dialogs::runAdvancedOptions(nullptr, cb, chips);

    dialogs::CDynDialogEx empty(nullptr);
    empty.SetCaption("Empty");
    grabNextModal("dyn_dialog_empty");
    empty.DoModal();

    host::Host host(QDir::tempPath().toStdString());
    host.settings().modules = {"UVEPROM", "JEDECFLASH", "MCUPROG", "TEST"};
    host.settings().lastmodule = "UVEPROM";
    host.settings().driver = "/usr/lib/quorvel/drivers/portlatch.so";
    host.settings().moduledir = "/usr/lib/quorvel/modules";
    dialogs::CSettingsDlg settingsDialog(nullptr, host);
    settingsDialog.show();
    save(settingsDialog, "settings_131");
    grabNextModal("settings_font_chooser");
    dialogs::findControlAs<QPushButton>(&settingsDialog, dialogs::CSettingsDlg::kFont)->click();
    grabNextModal("settings_colour_chooser");
    dialogs::findControlAs<QPushButton>(&settingsDialog, dialogs::CSettingsDlg::kHexColour)->click();

    dialogs::chipLogo().scaled(320, 340).save(folder + "/logo_x4.png");
    dialogs::CAboutBox about("UVEPROM module for 27C-series EPROMs, 2026 ");
    about.show();
    about.timer().stop();
    for (int tick = 0; tick < 60; ++tick) about.timerTick();
    save(about, "about_100_logo");
    for (int tick = 0; tick < 120; ++tick) about.timerTick();
    save(about, "about_100_text");
    return 0;
}
