#include "module_rig.h"

#include <unistd.h>

#include <stdexcept>

#include "board_rows.h"
#include "quorvel/platform/file_lookup.h"

namespace quorvel::testing {

class ModuleRig::Status final : public host::StatusSink {
public:
    void setStatus(std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

namespace {

std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

void changeFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);
}

} // namespace

std::string ModuleRig::stageDir() { return QUORVEL_RIG_STAGE_DIR; }

ModuleRig::ModuleRig(RigSetup setup)
    : m_setup(std::move(setup)), m_previousCwd(currentFolder()), m_status(std::make_unique<Status>()) {
    platform::setClock(&m_clock);
    m_previousBoxes = platform::messageBoxService();
    platform::setMessageBoxService(&m_boxes);
    sim::board().reset();
    changeFolder(m_folder.path());
    if (!m_setup.module.empty()) bindModule(m_setup.module);
}

namespace {
RigSetup moduleAndPart(const std::string& module, const std::string& part) {
    RigSetup setup;
    setup.module = module;
    setup.part = part;
    return setup;
}
} // namespace

ModuleRig::ModuleRig(const std::string& module, const std::string& part)
    : ModuleRig(moduleAndPart(module, part)) {}

ModuleRig::~ModuleRig() {
    m_host.reset();  // releases module and driver (and with it the port)
    sim::board().reset();
    try {
        changeFolder(m_previousCwd);
    } catch (const std::exception&) {
    }
    platform::setMessageBoxService(m_previousBoxes);
    platform::setClock(nullptr);
}

void ModuleRig::writeIni(const std::string& module) {
    const std::string driver = m_setup.driver.find('/') == std::string::npos
                                   ? stageDir() + "/drivers/" + m_setup.driver
                                   : m_setup.driver;
    const std::string moduleDir = !m_setup.moduleDir.empty() ? m_setup.moduleDir
                                  : m_setup.boardRows     ? makeBoardRowModules(m_folder, stageDir() + "/modules")
                                                          : stageDir() + "/modules";
    std::string ini = "[modules]\n1=" + module + "\n";
    ini += "[main]\nlastmodule=" + module + "\nmoduledir=" + moduleDir + "\ndriver=" + driver + "\n";
    ini += "[options]\nconformation=" + std::string(m_setup.confirmWrite ? "1" : "0") + "\n";
    ini += "[port]\n" + m_setup.portLines + "\n";
    ini += "[board]\nchip=" + (m_setup.part.empty() ? std::string("none") : m_setup.part) +
           "\nstore=" + m_folder.file("virtual-chips") + "\n" + m_setup.boardLines + "\n";
    m_folder.write("quorvel.ini", ini);
}

bool ModuleRig::bindModule(const std::string& name) {
    if (m_host) return m_host->bindModule(name);
    writeIni(name);
    m_host = std::make_unique<host::Host>(m_folder.path());
    m_host->setImageOwner(&m_image);
    m_host->setProgressUi(&m_progress);
    m_startup = m_host->startup();
    return started();
}

bool ModuleRig::selectChip(const std::string& name) {
    if (!m_host || !m_host->moduleBound()) return false;
    const host::ChipEntry* chip = m_host->findChip(name);
    if (!chip) return false;
    m_host->settings().lastchip = chip->name;
    m_host->applyChip(*chip, true);
    return true;
}

int ModuleRig::run(int code) {
    if (!m_host) return host::kCommandRefused;
    return m_host->callModule(static_cast<std::uint16_t>(code)).value_or(host::kCommandRefused);
}

int ModuleRig::runDeviceCommand(int code) {
    if (!m_host) return host::kCommandRefused;
    host::ChangeRequest change;
    change.readFirst = false;
    return host::runDeviceCommand(*m_host, code, *m_status, host::IdMismatch::Ask, &change);
}

const std::vector<std::string>& ModuleRig::statusTexts() const { return m_status->texts; }

} // namespace quorvel::testing
