#include "quorvel/host/host.h"

#include "quorvel/host/driver_binding.h"
#include "quorvel/host/module_binding.h"
#include "quorvel/host/services.h"
#include "quorvel/host/voltage_text.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/file_lookup.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/port_settings.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

Host::Host(std::string cwd) : Host(cwd, platform::joinPath(cwd, "quorvel.ini")) {}

Host::Host(std::string cwd, std::string iniPath)
    : m_cwd(std::move(cwd)),
      m_iniPath(std::move(iniPath)),
      m_profile(std::make_unique<platform::ProfileStore>(m_iniPath)),
      m_driver(std::make_unique<DriverBinding>()),
      m_module(std::make_unique<ModuleBinding>()) {
    setServiceControlBlock(&m_cb);
    // The services are the host's own functions: valid before any driver.
    fillServiceSlots(m_cb);
}

Host::~Host() {
    m_module->release(m_cb);
    m_driver->release(m_cb);
    if (m_handedPort) platform::forgetHandedPortSettings();
    if (serviceImageOwner() == m_imageOwner) setServiceImageOwner(nullptr);
    if (serviceProgressUi() == m_progressUi) setServiceProgressUi(nullptr);
    setServiceControlBlock(nullptr);
}

int Host::startup() {
    if (const int read = readStartSettings(); read != kStartupOk) return read;
    return bindStartSettings();
}

int Host::readStartSettings() {
    if (platform::clock().frequency() == 0) {
        platform::messageBox("This machine don't support\r\nhigh resolution counter", QV_MB_OK);
        return kStartupNoCounter;
    }
    if (readSettings(*m_profile, m_cwd, m_settings, m_cb) != 0) return kStartupNoModules;
    return kStartupOk;
}

int Host::bindStartSettings() {
    if (!bindDriver()) return kStartupDriverFailed;
    if (!bindModule(m_settings.lastmodule)) return kStartupModuleFailed;
    return kStartupOk;
}

bool Host::bindDriver(std::optional<std::uint16_t> port) {
    // Settings never read (a test's bare host): the driver reads the
    // settings file of the current folder, as it does on its own.
    if (m_settings.port.iniPath.empty()) {
        platform::forgetHandedPortSettings();
    } else {
        platform::handPortSettings(m_settings.port);
        m_handedPort = true;
    }
    const std::optional<int> tested = m_driver->bind(m_settings.driver, *m_profile, m_cb, port, &m_settings.port);
    m_portTest = tested.value_or(0);
    if (!tested) return false;
    m_goodDriver = m_settings.driver;
    m_hadGoodDriver = true;
    return true;
}

bool Host::bindModule(const std::string& name) {
    // The chip list is read whatever becomes of the library. Without a list
    // file the module has no chips: the previous module's rows (voltages,
    // algorithms) must not be offered for it.
    if (!m_chips.load(m_settings.moduledir, name)) m_chips.parse("");
    m_currentChip.reset();
    m_chipNotes.clear();
    if (!m_module->bind(m_settings.moduledir, name, m_cb)) return false;
    m_goodModule = name;
    return true;
}

bool Host::driverBound() const { return m_driver->bound(); }
std::optional<int> Host::runPortTest() { return m_driver->runPortTest(); }
bool Host::moduleBound() const { return m_module->bound(); }
const std::string& Host::boundModule() const { return m_module->name(); }

void Host::setImageOwner(ImageOwner* owner) {
    m_imageOwner = owner;
    setServiceImageOwner(owner);
}

void Host::setProgressUi(ProgressUi* ui) {
    m_progressUi = ui;
    setServiceProgressUi(ui);
}

std::vector<std::string> chipNotes(const ChipEntry& chip, const ControlBlock& cb) {
    std::vector<std::string> notes;
    if (!chip.note.empty()) notes.push_back(chip.note);
    unsigned highest = cb.vccmax;
    if (cb.VccTable && cb.VccTable[0] > 0) highest = cb.VccTable[cb.VccTable[0]];
    if (chip.pvcc > highest) {
        notes.push_back(chip.name + ": the maker specifies " + formatVoltage(chip.pvcc) +
                        " V Vcc for programming; the board gives " + formatVoltage(std::uint16_t(highest)) + " V");
    }
    return notes;
}

void Host::applyChip(const ChipEntry& chip, bool rebuildModuleDefaults) {
    m_currentChip = chip;
    m_chipNotes = chipNotes(chip, m_cb);
    m_cb.size = chip.size;
    m_cb.vcc = chip.vcc ? chip.vcc : 50;
    m_cb.vpp = chip.vpp;
    m_cb.vid = chip.vid;
    m_cb.wralg = wralgFor(chip);
    if (rebuildModuleDefaults) m_chips.buildModuleDefaults(m_cb.options);
    if (m_imageOwner) m_imageOwner->resetImage(m_cb.size, static_cast<std::uint8_t>(m_cb.emptyval));
    callModule(QV_CMD_SELECT);
    if (m_cb.options) fillOptionValues(m_cb.options, m_chips, m_cb.wralg);
}

const ChipEntry* Host::findChip(std::string_view name) const {
    const ChipEntry* found = nullptr;
    for (unsigned n = 1; const ChipEntry* chip = m_chips.chipAt(n); ++n)
        if (platform::equalsNoCase(chip->name, name)) found = chip;
    return found;
}

std::optional<int> Host::callModule(std::uint16_t cmd) {
    if (!m_module->bound()) return std::nullopt;
    // Without a driver the board slots are null: only load and chip selection.
    if (cmd > QV_CMD_SELECT && !m_driver->bound()) return std::nullopt;
    const std::optional<int> result = m_module->call(m_cb, cmd);
    reportPointerWrites(); // the module may have written through bufptr
    return result;
}

namespace {

// The settings as Exit stores them: a module or driver that failed to bind
// would end the next start with the same message and no window.
HostSettings settingsToStore(const HostSettings& settings, bool moduleBound, const std::string& goodModule,
                             bool driverBound, bool hadGoodDriver, const std::string& goodDriver) {
    HostSettings stored = settings;
    if (!moduleBound && !goodModule.empty()) stored.lastmodule = goodModule;
    if (!driverBound && hadGoodDriver) stored.driver = goodDriver;
    return stored;
}

} // namespace

bool Host::saveSettings() {
    const HostSettings stored =
        settingsToStore(m_settings, moduleBound(), m_goodModule, driverBound(), m_hadGoodDriver, m_goodDriver);
    if (writeSettings(*m_profile, stored, m_cb, portadr())) return true;
    const std::string& reason = m_profile->lastError();
    platform::messageBox("Can't write the settings to " + m_profile->path() + (reason.empty() ? "" : ": " + reason),
                         QV_MB_OK | QV_MB_ICONSTOP);
    return false;
}

std::string Host::exitSaveQuestion() const {
    return "Can't write the settings to " + m_iniPath +
           "\r\nTry Again: write them again.\r\nCancel: stay in Quorvel.\r\n"
           "Continue: leave without saving (the settings of this session are lost).";
}

Host::ExitSave Host::saveSettingsForExit() {
    const HostSettings stored =
        settingsToStore(m_settings, moduleBound(), m_goodModule, driverBound(), m_hadGoodDriver, m_goodDriver);
    for (;;) {
        if (writeSettings(*m_profile, stored, m_cb, portadr())) return ExitSave::Saved;
        switch (platform::messageBox(exitSaveQuestion(), QV_MB_CANCELTRYCONTINUE | QV_MB_ICONWARNING)) {
        case QV_IDTRYAGAIN: continue;
        case QV_IDCONTINUE: return ExitSave::LeaveUnsaved;
        default: return ExitSave::Stay; // Cancel, or the box closed
        }
    }
}

std::uint16_t Host::portadr() const { return m_driver->port(); }
void Host::setPortadr(std::uint16_t port) { m_driver->setPort(port); }

} // namespace quorvel::host
