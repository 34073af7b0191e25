// The application core, one per process: the ControlBlock, the settings, the
// ini file, the chip list, the bound driver and the bound module. The Qt
// program and the CLI both drive it; neither keeps host logic of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvel/host/chip_list.h"
#include "quorvel/host/services.h"
#include "quorvel/host/settings.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/profile.h"

namespace quorvel::host {

class DriverBinding;

// What the user should read on choosing the chip: its row's note=, and,
// for a row with pvcc= above the board's highest Vcc (the driver's table,
// or the module's vccmax without one), "AT27C256R: the maker specifies 6.5 V
// Vcc for programming; the board gives 6.0 V".
std::vector<std::string> chipNotes(const ChipEntry& chip, const ControlBlock& cb);
class ModuleBinding;

// Results of Host::startup() and its two steps.
enum StartupResult : int {
    kStartupOk = 0,
    kStartupNoModules = 1,     // "Warning: No modules configured" was shown
    kStartupDriverFailed = 2,  // "Can't load driver: %s" or "Wrong Driver"
    kStartupModuleFailed = 3,  // "Can't load module: %s" or "Wrong module"
    kStartupNoCounter = 4,     // no high-resolution counter
};

class Host {
public:
    // cwd: the working folder; the ini file is <cwd>/quorvel.ini.
    explicit Host(std::string cwd);
    // The same with the ini file somewhere else (the CLI's --ini PATH); the
    // default module folder is still <cwd>/modules.
    Host(std::string cwd, std::string iniPath);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Everything before the main window: readStartSettings(), then
    // bindStartSettings(). Each failure has shown its message already; any
    // non-zero result means the program ends without a window.
    int startup();
    // The start the program and the CLI share: the counter check, then every
    // setting read: kStartupOk, kStartupNoCounter or kStartupNoModules.
    int readStartSettings();
    // Binds the driver, then lastmodule: kStartupOk, kStartupDriverFailed or
    // kStartupModuleFailed.
    int bindStartSettings();

    // Binds settings().driver. After a failure no driver is bound: the
    // ControlBlock's driver slots are null and device commands are refused
    // until a later bind succeeds; portadr() keeps the last good port. With
    // a port, the driver gets that base instead of the ini's "port".
    // The driver gets settings().port, the section "port" of this host's
    // settings file (and that file for the virtual board).
    bool bindDriver(std::optional<std::uint16_t> port = std::nullopt);
    // The port test of the last binding: init's result, 0 when it passed
    // (and before any binding).
    int portTestResult() const { return m_portTest; }
    // Reads the module's chip list, then loads <moduledir>/<name>.so and
    // sends command 0. After a failure no module is bound.
    bool bindModule(const std::string& name);
    bool driverBound() const;
    // The bound driver's port test (init) again; nullopt without a driver.
    std::optional<int> runPortTest();
    bool moduleBound() const;
    // The name the bound module was bound with; empty when none.
    const std::string& boundModule() const;

    // The image owner and progress window the services forward to.
    void setImageOwner(ImageOwner* owner);
    ImageOwner* imageOwner() const { return m_imageOwner; }
    void setProgressUi(ProgressUi* ui);

    // Makes a chip current: size, vcc (50 when 0), vpp, vid and wralg into
    // the ControlBlock; module defaults rebuilt when asked (after a module
    // change); a blank image of size bytes of the low byte of emptyval;
    // command 1; option values filled from the chip's algorithm.
    void applyChip(const ChipEntry& chip, bool rebuildModuleDefaults = false);
    // The chip the last applyChip() made current (a copy), nullptr before any
    // and after a module binding.
    const ChipEntry* currentChip() const { return m_currentChip ? &*m_currentChip : nullptr; }
    // The last chip of the list whose name matches without regard to case.
    const ChipEntry* findChip(std::string_view name) const;
    // The lines chipNotes() has for the chip the last applyChip() made
    // current, once: the next call gives none until a chip is applied again.
    std::vector<std::string> takeChipNotes() { return std::exchange(m_chipNotes, {}); }

    // Writes cmd and calls dmain. nullopt (nothing sent) when no module is
    // bound, or for a command other than 0 and 1 when no driver is bound.
    std::optional<int> callModule(std::uint16_t cmd);

    // Writes every setting in one atomic rewrite; on failure the old file
    // survives and the user is told. A module or driver that failed to bind
    // is not stored: the last good one is, so that the next start works.
    bool saveSettings();

    // Exit's save: when the file cannot be written the user chooses to try
    // again, to stay in the program, or to leave without saving.
    enum class ExitSave { Saved, Stay, LeaveUnsaved };
    ExitSave saveSettingsForExit();
    // The text of that question.
    std::string exitSaveQuestion() const;

    ControlBlock& cb() { return m_cb; }
    const ControlBlock& cb() const { return m_cb; }
    HostSettings& settings() { return m_settings; }
    const HostSettings& settings() const { return m_settings; }
    ChipList& chips() { return m_chips; }
    const ChipList& chips() const { return m_chips; }
    platform::ProfileStore& profile() { return *m_profile; }

    // The bound driver's port base, or the last good one when none is bound.
    std::uint16_t portadr() const;
    // A newly chosen base (Settings dialog): into the driver's variable when
    // one is bound, and kept for saveSettings() in any case.
    void setPortadr(std::uint16_t port);

    const std::string& cwd() const { return m_cwd; }
    const std::string& iniPath() const { return m_iniPath; }

private:
    std::string m_cwd;
    std::string m_iniPath;
    ControlBlock m_cb{};
    HostSettings m_settings{};
    ChipList m_chips;
    std::optional<ChipEntry> m_currentChip;
    std::vector<std::string> m_chipNotes;
    std::unique_ptr<platform::ProfileStore> m_profile;
    int m_portTest = 0;
    bool m_handedPort = false; // this host handed its [port] to the platform
    std::unique_ptr<DriverBinding> m_driver;
    std::unique_ptr<ModuleBinding> m_module;
    ImageOwner* m_imageOwner = nullptr;
    ProgressUi* m_progressUi = nullptr;
    // What was last bound successfully, for saveSettings().
    std::string m_goodModule;
    std::string m_goodDriver;
    bool m_hadGoodDriver = false;
};

} // namespace quorvel::host
