// The machine and settings half of the port checks: which parallel ports the
// kernel has, whether this user may open the one the settings choose, whether
// something else holds it, and whether the settings point at it.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

#include "quorvel/host/doctor.h"
#include "quorvel/host/driver_binding.h"
#include "quorvel/platform/port_settings.h"
#include "quorvel/platform/profile.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {
namespace {

namespace fs = std::filesystem;
using platform::hexAddress;
using platform::ParportEntry;

struct GroupEntry {
    std::string name;
    unsigned gid = 0;
    std::vector<std::string> members;
};

std::vector<GroupEntry> readGroupFile(const std::string& path) {
    std::vector<GroupEntry> groups;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
        if (fields.size() < 3) continue;
        GroupEntry group;
        group.name = fields[0];
        group.gid = unsigned(std::strtoul(fields[2].c_str(), nullptr, 10));
        if (fields.size() > 3) {
            std::stringstream members(fields[3]);
            for (std::string member; std::getline(members, member, ',');)
                if (!member.empty()) group.members.push_back(member);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

const GroupEntry* groupById(const std::vector<GroupEntry>& groups, unsigned gid) {
    for (const GroupEntry& group : groups)
        if (group.gid == gid) return &group;
    return nullptr;
}

std::string userName(unsigned uid) {
    if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
    return std::to_string(uid);
}

std::string modeText(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

bool sysModuleLoaded(const DoctorSystem& system, const char* name) {
    std::error_code ec;
    return fs::exists(system.paths.sysRoot + "/module/" + name, ec);
}

bool inSession(const DoctorSystem& system, unsigned gid) {
    return gid == system.gid ||
           std::find(system.sessionGroups.begin(), system.sessionGroups.end(), gid) != system.sessionGroups.end();
}

bool mayReadWrite(const DoctorSystem& system, const struct stat& st) {
    if (system.uid == 0) return true;
    if (st.st_uid == system.uid) return (st.st_mode & 0600) == 0600;
    if (inSession(system, st.st_gid)) return (st.st_mode & 0060) == 0060;
    return (st.st_mode & 0006) == 0006;
}

CheckLine ok(CheckArea area, std::string text, std::vector<std::string> mends = {}) {
    return {area, CheckState::Ok, std::move(text), std::move(mends)};
}
CheckLine failed(CheckArea area, std::string text, std::vector<std::string> mends = {}) {
    return {area, CheckState::Failed, std::move(text), std::move(mends)};
}
CheckLine note(CheckArea area, std::string text, std::vector<std::string> mends = {}) {
    return {area, CheckState::Note, std::move(text), std::move(mends)};
}

// A USB printer adapter shows as /dev/usb/lpN: worth naming, since it looks
// like a parallel port but cannot drive the board.
std::string usbPrinterAdapter(const DoctorSystem& system) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(system.paths.devRoot + "/usb", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lp", 0) == 0) return "/dev/usb/" + name;
    }
    return {};
}

std::string portList(const std::vector<ParportEntry>& ports) {
    std::string text;
    for (const ParportEntry& port : ports) {
        if (!text.empty()) text += "; ";
        text += port.name + " at " + (port.base ? hexAddress(*port.base) : std::string("an unknown address"));
        if (!port.modes.empty()) text += " (" + port.modes + ")";
    }
    return text;
}

CheckLine kernelLine(const DoctorSystem& system, const std::vector<ParportEntry>& ports) {
    if (!ports.empty()) return ok(CheckArea::Machine, "Parallel port: " + portList(ports));
    std::vector<std::string> mends;
    std::string text;
    if (sysModuleLoaded(system, "parport_pc")) {
        text = "Parallel port: none; parport_pc is loaded but found no port";
        mends.push_back("the machine has none, or it is off in the firmware setup");
    } else {
        text = "Parallel port: none; the driver parport_pc is not loaded";
        mends.push_back("load the drivers: `sudo modprobe parport_pc ppdev`");
    }
    mends.push_back("see why: `sudo dmesg | grep -i parport`");
    mends.push_back("a machine without one needs a PCI/PCIe or ExpressCard parallel port card");
    mends.push_back("USB printer adapters cannot drive the board (no IEEE 1284 registers)");
    const std::string usb = usbPrinterAdapter(system);
    if (!usb.empty()) mends.push_back(usb + " is such a USB printer adapter");
    mends.push_back("without a board: access=sim in section port is the virtual board");
    return failed(CheckArea::Machine, text, mends);
}

// The port the settings lead to: device=, else the one at port=, else the
// only one there is.
const ParportEntry* chosenPort(const std::vector<ParportEntry>& ports, const PortChoice& choice) {
    for (const ParportEntry& port : ports)
        if (!choice.device.empty() ? port.devicePath == choice.device : port.base == choice.port) return &port;
    if (ports.size() == 1 && choice.device.empty()) return &ports.front();
    return nullptr;
}

CheckLine accessLine(const DoctorSystem& system, const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        const std::string mend = sysModuleLoaded(system, "ppdev")
                                     ? "ppdev is loaded, so udev did not make it: `sudo udevadm trigger`"
                                     : "load the driver ppdev: `sudo modprobe ppdev`";
        return failed(CheckArea::Machine, "Access: " + device + " is missing", {mend});
    }
    const std::vector<GroupEntry> groups = readGroupFile(system.paths.groupFile);
    const GroupEntry* group = groupById(groups, st.st_gid);
    const std::string groupName = group ? group->name : std::to_string(st.st_gid);
    const std::string who = device + " (" + userName(st.st_uid) + ":" + groupName + " " + modeText(st.st_mode) + ")";
    if (mayReadWrite(system, st)) return ok(CheckArea::Machine, "Access: " + who + " opens for " + system.user);
    if ((st.st_mode & 0060) != 0060)
        return failed(CheckArea::Machine, "Access: " + who + " opens only for its owner",
                      {"give it to group lp:", "`sudo chgrp lp " + device + " && sudo chmod 0660 " + device + "`",
                       "(a udev rule KERNEL==\"parport[0-9]*\", GROUP=\"lp\", MODE=\"0660\" keeps it so)"});
    const bool member = group && std::find(group->members.begin(), group->members.end(), system.user) != group->members.end();
    if (member)
        return failed(CheckArea::Machine, "Access: " + who + " is for group " + groupName,
                      {system.user + " is in it, but this login is not yet: log out and in again",
                       "(a group counts from the next login on)"});
    return failed(CheckArea::Machine, "Access: " + who + " is for group " + groupName,
                  {"add " + system.user + " to it: `sudo usermod -aG " + groupName + " " + system.user + "`",
                   "then log out and in again (a group counts from the next login on)"});
}

// The programs that have device open, as "name (pid N)".
std::string programsWithOpen(const DoctorSystem& system, const std::string& device) {
    std::string found;
    std::error_code ec;
    for (const fs::directory_entry& process : fs::directory_iterator(system.paths.procRoot, ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        std::error_code fdError;
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError).string() != device) continue;
            std::ifstream comm(process.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (!found.empty()) found += ", ";
            found += (name.empty() ? std::string("a program") : name) + " (pid " + pid + ")";
            break;
        }
    }
    return found;
}

CheckLine holderLine(const DoctorSystem& system, const ParportEntry& port) {
    const bool lp = std::find(port.devices.begin(), port.devices.end(), "lp") != port.devices.end();
    if (lp)
        return failed(CheckArea::Machine, "In use: the printer driver lp holds " + port.name + ", no program may claim it",
                      {"unload it: `sudo rmmod lp`",
                       "`echo blacklist lp | sudo tee /etc/modprobe.d/no-lp.conf` keeps it away"});
    const std::string programs = programsWithOpen(system, port.devicePath);
    if (!port.devices.empty()) {
        std::string names;
        for (const std::string& device : port.devices) names += (names.empty() ? "" : ", ") + device;
        return failed(CheckArea::Machine, "In use: " + port.name + " is claimed (" + names + ")" +
                                              (programs.empty() ? std::string() : " by " + programs),
                      {"close that program, then try again"});
    }
    if (!programs.empty())
        return note(CheckArea::Machine, "In use: " + port.devicePath + " is open in " + programs,
                    {"which may claim it at any time"});
    return ok(CheckArea::Machine, "In use: " + port.name + " is free");
}

// main/port against the bases the kernel lists.
CheckLine portSettingLine(const std::vector<ParportEntry>& ports, const PortChoice& choice, bool ppdev) {
    const std::string given = "port=" + std::to_string(choice.configuredPort) +
                              (choice.configuredPort == choice.port ? std::string()
                                                                    : " (read as " + std::to_string(choice.port) + ")");
    for (const ParportEntry& port : ports)
        if (port.base == choice.port)
            return ok(CheckArea::Settings, "Settings: " + given + " in section main is " + port.name + " (" +
                                               hexAddress(choice.port) + ")");
    for (const ParportEntry& port : ports) {
        if (!port.base) continue;
        if (acceptedPort(int(*port.base)) == *port.base)
            return failed(CheckArea::Settings, "Settings: " + given + " in section main is " +
                                                   hexAddress(choice.port) + ", but " + port.name + " is at " +
                                                   hexAddress(*port.base),
                          {"put port=" + std::to_string(*port.base) + " there"});
    }
    const ParportEntry& port = ports.front();
    const std::string where = port.base ? hexAddress(*port.base) : std::string("an unknown address");
    return failed(CheckArea::Settings, "Settings: " + port.name + " is at " + where + ", where port= cannot point",
                  {"(port= names 0x378, 0x278 or 0x3BC only)",
                   ppdev ? "put device=" + port.devicePath + " in section port"
                         : "use access=ppdev and device=" + port.devicePath + " in section port"});
}

CheckLine directAccessLine(const DoctorSystem& system, std::uint16_t base) {
    const int error = system.directAccess ? system.directAccess(base) : ENOSYS;
    if (error == 0) return ok(CheckArea::Machine, "Access: this process may reach the port's registers directly");
    if (system.uid == 0)
        return failed(CheckArea::Machine, std::string("Access: direct access is refused even to root (") +
                                              std::strerror(error) + ")",
                      {"a container or the kernel forbids it: use [port] access=ppdev"});
    return failed(CheckArea::Machine, std::string("Access: access=direct needs root (") + std::strerror(error) + ")",
                  {"run it as root, or use [port] access=ppdev"});
}

} // namespace

DoctorSystem DoctorSystem::ofThisProcess() {
    DoctorSystem system;
    system.uid = ::geteuid();
    system.gid = ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) system.sessionGroups.push_back(groups[std::size_t(i)]);
    }
    system.user = userName(system.uid);
    system.directAccess = [](std::uint16_t base) {
#if defined(__x86_64__) || defined(__i386__)
        if (::ioperm(base, 3, 1) != 0) return errno;
        ::ioperm(base, 3, 0);
        return 0;
#else
        (void)base;
        return ENOSYS;
#endif
    };
    return system;
}

PortChoice readPortChoice(const platform::ProfileStore& ini) {
    return portChoice(platform::readPortSettings(ini), ini.getInt("main", "port", kDefaultPort));
}

PortChoice portChoice(const platform::PortSettings& port, int configuredPort) {
    PortChoice choice;
    choice.access = port.access;
    choice.accessGiven = port.accessGiven;
    choice.device = port.device;
    choice.configuredPort = configuredPort;
    choice.port = acceptedPort(choice.configuredPort);
    return choice;
}

namespace {

std::vector<CheckLine> machineAndSettingsLines(const DoctorSystem& system, const PortChoice& choice);

// Root runs the mends as they stand; a machine with only root may have no sudo.
void withoutSudoForRoot(const DoctorSystem& system, std::vector<CheckLine>& lines) {
    if (system.uid != 0) return;
    for (CheckLine& line : lines)
        for (std::string& mend : line.mends)
            for (std::size_t at; (at = mend.find("sudo ")) != std::string::npos;) mend.erase(at, 5);
}

} // namespace

std::vector<CheckLine> checkMachineAndSettings(const DoctorSystem& system, const PortChoice& choice) {
    std::vector<CheckLine> lines = machineAndSettingsLines(system, choice);
    withoutSudoForRoot(system, lines);
    return lines;
}

namespace {

std::vector<CheckLine> machineAndSettingsLines(const DoctorSystem& system, const PortChoice& choice) {
    std::vector<CheckLine> lines;
    const std::string access = choice.access.empty() ? std::string("ppdev") : choice.access;
    if (access == "sim") {
        lines.push_back(ok(CheckArea::Settings, "Port access: the virtual board ([port] access=sim), no port needed"));
        return lines;
    }
    if (access != "ppdev" && access != "direct") {
        lines.push_back(failed(CheckArea::Settings, "Port access: [port] access=" + choice.access + " is not known",
                               {"use ppdev (the kernel's driver), direct (needs root)",
                                "or sim (the virtual board)"}));
        return lines;
    }
    const std::vector<ParportEntry> ports = platform::listParports(system.paths);
    const bool ppdev = access == "ppdev";
    lines.push_back(kernelLine(system, ports));
    if (ports.empty() && !ppdev) {
        // Direct access needs no kernel driver; only the base cannot be checked.
        lines.back().state = CheckState::Note;
        lines.push_back(directAccessLine(system, choice.port));
        lines.push_back(note(CheckArea::Settings, "Settings: port=" + std::to_string(choice.configuredPort) +
                                                      " is not checked, the kernel lists no port"));
        return lines;
    }
    if (ports.empty()) return lines;

    const ParportEntry* port = chosenPort(ports, choice);
    std::error_code ec;
    const bool namedDeviceMissing = ppdev && !choice.device.empty() && !fs::exists(choice.device, ec);
    if (ppdev) {
        // A device= that names nothing is the settings' fault, told below.
        if (!namedDeviceMissing)
            lines.push_back(accessLine(system, !choice.device.empty() ? choice.device
                                               : port               ? port->devicePath
                                                                    : ports.front().devicePath));
    } else {
        lines.push_back(directAccessLine(system, choice.port));
    }
    lines.push_back(holderLine(system, port ? *port : ports.front()));

    if (!choice.accessGiven)
        lines.push_back(note(CheckArea::Settings, "Settings: [port] access is not set, so ppdev is used",
                             {"write access=ppdev in section port to say so"}));
    else
        lines.push_back(ok(CheckArea::Settings, "Settings: [port] access=" + access));
    if (ppdev && !choice.device.empty()) {
        if (!namedDeviceMissing)
            lines.push_back(ok(CheckArea::Settings, "Settings: device=" + choice.device + " in section port exists",
                               {"(it is used whatever port= says)"}));
        else
            lines.push_back(failed(CheckArea::Settings,
                                   "Settings: device=" + choice.device + " in section port does not exist",
                                   {"name one of " + ports.front().devicePath + (ports.size() > 1 ? " ..." : "") +
                                    ", or remove the line to choose by port="}));
    } else {
        lines.push_back(portSettingLine(ports, choice, ppdev));
    }
    return lines;
}

} // namespace

} // namespace quorvel::host
