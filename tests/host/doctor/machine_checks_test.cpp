// The machine and settings checks against a fake /proc, /sys and /dev tree
// and a fake group file: each way a first contact with a real port goes
// wrong gives its own line and its own mend.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "quorvel/host/doctor.h"
#include "temp_folder.h"

namespace {

using namespace quorvel::host;
using quorvel::testing::TempFolder;
namespace fs = std::filesystem;

class FakeMachine {
public:
    FakeMachine() {
        system.paths.procRoot = folder.file("proc");
        system.paths.devRoot = folder.file("dev");
        system.paths.sysRoot = folder.file("sys");
        system.paths.groupFile = folder.file("etc/group");
        fs::create_directories(system.paths.devRoot);
        fs::create_directories(system.paths.sysRoot + "/module");
        folder.write("etc/group", "root:x:0:\n");
        // Someone else than the owner of the fake files, in no group of theirs.
        struct stat st {};
        ::stat(folder.path().c_str(), &st);
        system.uid = st.st_uid + 1000;
        system.gid = st.st_gid + 1000;
        system.user = "alice";
        system.directAccess = [](std::uint16_t) { return EPERM; };
        choice.access = "ppdev";
        choice.accessGiven = true;
        choice.configuredPort = 888;
        choice.port = 888;
    }
    // /proc/sys/dev/parport/<name> with this base, and /dev/<name> with mode.
    std::string addPort(const std::string& name, const std::string& base, unsigned mode = 0660) {
        const std::string dir = "proc/sys/dev/parport/" + name;
        folder.write(dir + "/base-addr", base + "\t1912\n");
        folder.write(dir + "/modes", "PCSPP,TRISTATE,COMPAT,ECP\n");
        folder.write(dir + "/devices/active", "none\n");
        const std::string device = folder.write("dev/" + name, "");
        ::chmod(device.c_str(), mode);
        return device;
    }
    // The fake device's group, named lp in the group file, with these members.
    void deviceGroup(const std::string& device, const std::string& members) {
        struct stat st {};
        ::stat(device.c_str(), &st);
        deviceGid = st.st_gid;
        folder.write("etc/group", "lp:x:" + std::to_string(st.st_gid) + ":" + members + "\n");
    }
    std::vector<CheckLine> run() const { return checkMachineAndSettings(system, choice); }

    TempFolder folder;
    DoctorSystem system;
    PortChoice choice;
    unsigned deviceGid = 0;
};

std::string allText(const std::vector<CheckLine>& lines) {
    std::string text;
    for (const CheckLine& line : lines) text += checkLineText(line) + "\n";
    return text;
}

// The first failed line with its mends, or "" when every check passed.
std::string firstFailure(const std::vector<CheckLine>& lines) {
    for (const CheckLine& line : lines)
        if (line.state == CheckState::Failed) return checkLineSentence(line);
    return {};
}

// Every printed line fits a terminal line, measured as on a real machine
// (the fake tree's folder taken out of the paths).
void expectEachLineFits(const std::vector<CheckLine>& lines, const std::string& fakeRoot) {
    for (const CheckLine& line : lines)
        for (std::string text : checkLineLines(line)) {
            if (!fakeRoot.empty())
                for (std::size_t at; (at = text.find(fakeRoot)) != std::string::npos;) text.erase(at, fakeRoot.size());
            EXPECT_LE(text.size(), kCheckLineWidth) << text;
        }
}

TEST(MachineChecks, NoParallelPortIsTheFirstLineAndSaysHowToFindOutWhy) {
    FakeMachine machine;
    const std::vector<CheckLine> lines = machine.run();
    ASSERT_EQ(lines.size(), 1u) << allText(lines);
    EXPECT_EQ(lines[0].state, CheckState::Failed);
    EXPECT_EQ(lines[0].text.rfind("Parallel port: none", 0), 0u) << lines[0].text;
    const std::string text = allText(lines);
    EXPECT_NE(text.find("the driver parport_pc is not loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("`sudo modprobe parport_pc ppdev`"), std::string::npos) << text;
    EXPECT_NE(text.find("`sudo dmesg | grep -i parport`"), std::string::npos) << text;
    EXPECT_EQ(checkExitStatus(lines), 1);

    fs::create_directories(machine.system.paths.sysRoot + "/module/parport_pc");
    EXPECT_NE(allText(machine.run()).find("parport_pc is loaded but found no port"), std::string::npos);
}

// A machine with no port at all: what hardware adds one, and that a USB
// printer adapter, which looks like one, is not.
TEST(MachineChecks, WithoutAPortItNamesTheHardwareThatAddsOne) {
    FakeMachine machine;
    fs::create_directories(machine.system.paths.sysRoot + "/module/parport_pc");
    std::string text = allText(machine.run());
    EXPECT_NE(text.find("PCI/PCIe or ExpressCard parallel port card"), std::string::npos) << text;
    EXPECT_NE(text.find("USB printer adapters cannot drive the board"), std::string::npos) << text;
    EXPECT_EQ(text.find("/dev/usb/lp0"), std::string::npos) << text;
    machine.folder.write("dev/usb/lp0", "");
    text = allText(machine.run());
    EXPECT_NE(text.find("/dev/usb/lp0 is such a USB printer adapter"), std::string::npos) << text;
}

// The group is the one that owns the device, by the group file: its name in
// the line and in the usermod that mends it, with the re-login it needs.
TEST(MachineChecks, GroupCheckNamesTheDevicesOwnGroupAndTheMend) {
    const struct {
        const char* groupName;
        const char* members;
        bool inSession;
        const char* expected; // in the lines; "" when access passes
    } cases[] = {
        {"lp", "", false, "is for group lp: add alice to it: `sudo usermod -aG lp alice`; then log out and in again"},
        {"dialout", "bob", false, "is for group dialout: add alice to it: `sudo usermod -aG dialout alice`"},
        {"lp", "bob,alice", false, "alice is in it, but this login is not yet: log out and in again"},
        {"lp", "alice", true, ""},
        {"lp", "", true, ""}, // this login's group, whatever the file says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.groupName) + " " + c.members);
        FakeMachine machine;
        const std::string device = machine.addPort("parport0", "888");
        struct stat st {};
        ::stat(device.c_str(), &st);
        machine.folder.write("etc/group", std::string(c.groupName) + ":x:" +
                                              std::to_string(st.st_gid) + ":" + c.members + "\nusers:x:100:alice\n");
        if (c.inSession) machine.system.sessionGroups = {100, unsigned(st.st_gid)};
        else machine.system.sessionGroups = {100};
        const std::vector<CheckLine> lines = machine.run();
        std::string text; // each check as one sentence: the fake tree's long paths wrap lines
        for (const CheckLine& line : lines) text += checkLineSentence(line) + "\n";
        EXPECT_NE(text.find("(" + std::string(::getpwuid(st.st_uid) ? ::getpwuid(st.st_uid)->pw_name : "") + ":" +
                            c.groupName + " 0660)"),
                  std::string::npos)
            << text;
        if (*c.expected) {
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
            EXPECT_EQ(checkExitStatus(lines), 1) << text;
        } else {
            EXPECT_NE(text.find("opens for alice"), std::string::npos) << text;
            EXPECT_EQ(checkExitStatus(lines), 0) << text;
        }
    }
}

TEST(MachineChecks, AGoodPortPassesEveryCheck) {
    FakeMachine machine;
    const std::string device = machine.addPort("parport0", "888");
    machine.deviceGroup(device, "alice");
    machine.system.sessionGroups = {machine.deviceGid};
    const std::vector<CheckLine> lines = machine.run();
    EXPECT_EQ(firstFailure(lines), "") << allText(lines);
    EXPECT_EQ(checkExitStatus(lines), 0);
    const std::string text = allText(lines);
    EXPECT_NE(text.find("parport0 at 0x378 (PCSPP,TRISTATE,COMPAT,ECP)"), std::string::npos) << text;
    EXPECT_NE(text.find("opens for alice"), std::string::npos) << text;
    EXPECT_NE(text.find("parport0 is free"), std::string::npos) << text;
    EXPECT_NE(text.find("port=888 in section main is parport0"), std::string::npos) << text;
}

// Each broken machine: what is changed, and the mend its first failed line gives.
const struct Fault {
    const char* what;
    void (*breakIt)(FakeMachine&);
    const char* found;
    const char* mend;
} kFaults[] = {
        {"owned by root 0600",
         [](FakeMachine& m) { m.addPort("parport0", "888", 0600); },
         "Access: ", "`sudo chgrp lp "},
        {"in the group, not in this login",
         [](FakeMachine& m) { m.deviceGroup(m.addPort("parport0", "888"), "bob,alice"); },
         "alice is in it, but this login is not yet", "log out and in again"},
        {"not in the group",
         [](FakeMachine& m) { m.deviceGroup(m.addPort("parport0", "888"), "bob"); },
         "is for group lp", "`sudo usermod -aG lp alice`"},
        {"ppdev not loaded",
         [](FakeMachine& m) { fs::remove(m.addPort("parport0", "888")); },
         "Access: ", "`sudo modprobe ppdev`"},
        {"lp holds the port",
         [](FakeMachine& m) {
             m.addPort("parport0", "888", 0666);
             fs::create_directories(m.system.paths.procRoot + "/sys/dev/parport/parport0/devices/lp");
         },
         "the printer driver lp holds parport0", "`sudo rmmod lp`"},
        {"another program holds the port",
         [](FakeMachine& m) {
             const std::string device = m.addPort("parport0", "888", 0666);
             fs::create_directories(m.system.paths.procRoot + "/sys/dev/parport/parport0/devices/ppdev0");
             m.folder.write("proc/4242/comm", "cups\n");
             fs::create_directories(m.system.paths.procRoot + "/4242/fd");
             fs::create_symlink(device, m.system.paths.procRoot + "/4242/fd/5");
         },
         "parport0 is claimed (ppdev0) by cups (pid 4242)", "close that program"},
        {"base address mismatch",
         [](FakeMachine& m) { m.addPort("parport0", "632", 0666); },
         "port=888 in section main is 0x378, but parport0 is at 0x278", "put port=632 there"},
        {"a base port= cannot name",
         [](FakeMachine& m) { m.addPort("parport0", "0xd010", 0666); },
         "parport0 is at 0xD010", "put device="},
        {"device= names nothing",
         [](FakeMachine& m) {
             m.addPort("parport0", "888", 0666);
             m.choice.device = m.system.paths.devRoot + "/parport7";
         },
         "parport7 in section port does not exist", "remove the line to choose by port="},
        {"access=direct without root",
         [](FakeMachine& m) {
             m.addPort("parport0", "888", 0666);
             m.choice.access = "direct";
         },
         "access=direct needs root", "use [port] access=ppdev"},
        {"access not known",
         [](FakeMachine& m) { m.choice.access = "parallel"; },
         "[port] access=parallel is not known", "sim (the virtual board)"},
};

TEST(MachineChecks, EachFaultGivesItsOwnMend) {
    for (const Fault& c : kFaults) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        c.breakIt(machine);
        const std::vector<CheckLine> lines = machine.run();
        const std::string failure = firstFailure(lines);
        EXPECT_NE(failure.find(c.found), std::string::npos) << allText(lines);
        EXPECT_NE(failure.find(c.mend), std::string::npos) << allText(lines);
        EXPECT_EQ(checkExitStatus(lines), 1);
    }
}

// Every line of every check, failed or not, is at most one terminal line.
TEST(MachineChecks, EveryLineFitsATerminalLine) {
    for (const Fault& c : kFaults) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        c.breakIt(machine);
        expectEachLineFits(machine.run(), machine.folder.path());
    }
    FakeMachine none;
    none.folder.write("dev/usb/lp0", "");
    expectEachLineFits(none.run(), none.folder.path());
    fs::create_directories(none.system.paths.sysRoot + "/module/parport_pc");
    fs::create_directories(none.system.paths.sysRoot + "/module/ppdev");
    expectEachLineFits(none.run(), none.folder.path());
    FakeMachine good;
    good.deviceGroup(good.addPort("parport0", "888"), "alice");
    good.system.sessionGroups = {good.deviceGid};
    good.choice.accessGiven = false;
    expectEachLineFits(good.run(), good.folder.path());
    good.choice.device = good.system.paths.devRoot + "/parport0";
    expectEachLineFits(good.run(), good.folder.path());
    // Every port test result, even with all eight error bits at once.
    for (int result = 0x100; result <= 0x1FF; ++result) {
        SCOPED_TRACE(result);
        CheckLine line = portTestCheck(result);
        line.text = "Board: " + line.text; // as doctor prints it
        expectEachLineFits({line}, "");
    }
}

// Root runs a mend as it stands: no sudo, which a root-only machine may lack.
TEST(MachineChecks, RootIsToldTheMendsWithoutSudo) {
    for (const unsigned uid : {0u, 1000u}) {
        SCOPED_TRACE(uid);
        FakeMachine machine;
        machine.system.uid = uid;
        const std::vector<CheckLine> lines = machine.run(); // no port: modprobe, dmesg
        const std::string text = allText(lines);
        EXPECT_NE(text.find(uid == 0 ? "`modprobe parport_pc ppdev`" : "`sudo modprobe parport_pc ppdev`"),
                  std::string::npos) << text;
        EXPECT_EQ(text.find("sudo"), uid == 0 ? std::string::npos : text.find("`sudo modprobe") + 1) << text;
    }
}

TEST(MachineChecks, DirectAccessPassesWhenThePortsRegistersMayBeReached) {
    FakeMachine machine;
    machine.addPort("parport0", "888", 0600);
    machine.choice.access = "direct";
    machine.system.directAccess = [](std::uint16_t base) { return base == 888 ? 0 : EPERM; };
    EXPECT_EQ(firstFailure(machine.run()), "") << allText(machine.run());
}

TEST(MachineChecks, DirectAccessNeedsNoKernelDriver) {
    FakeMachine machine;
    machine.choice.access = "direct";
    machine.system.directAccess = [](std::uint16_t) { return 0; };
    std::vector<CheckLine> lines = machine.run();
    EXPECT_EQ(firstFailure(lines), "") << allText(lines);
    EXPECT_EQ(lines[0].state, CheckState::Note) << allText(lines);
    machine.system.directAccess = [](std::uint16_t) { return EPERM; };
    lines = machine.run();
    EXPECT_NE(firstFailure(lines).find("access=direct needs root"), std::string::npos) << allText(lines);
}

TEST(MachineChecks, VirtualBoardNeedsNoPort) {
    FakeMachine machine;
    machine.choice.access = "sim";
    const std::vector<CheckLine> lines = machine.run();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].state, CheckState::Ok);
    EXPECT_NE(lines[0].text.find("virtual board"), std::string::npos);
}

TEST(MachineChecks, AMissingAccessKeyIsANoteNotAFailure) {
    FakeMachine machine;
    machine.addPort("parport0", "888", 0666);
    machine.choice.access.clear();
    machine.choice.accessGiven = false;
    const std::vector<CheckLine> lines = machine.run();
    EXPECT_EQ(firstFailure(lines), "") << allText(lines);
    EXPECT_NE(allText(lines).find("NOTE  Settings: [port] access is not set, so ppdev is used"), std::string::npos)
        << allText(lines);
}

TEST(PortTestMeaning, SaysWhichLinesFailed) {
    const struct {
        int result;
        const char* says;
    } cases[] = {
        {0x1FF, "no answer at all (error FF"},
        {0x1FE, "no answer at all (error FE"},
        {0x140, "BUSY, PAPER END and SELECT (pins 11, 12, 13) do not show a board"},
        {0x180, "the data lines (pins 2-9) do not read back"},
        {0x110, "ERROR (pin 15) does not follow STROBE (pin 1)"},
        {0x106, "ERROR (pin 15) does not follow INIT (pin 16); ERROR (pin 15) does not follow SELECT IN (pin 17)"},
        {0x000, "the port test passed"},
    };
    for (const auto& c : cases) EXPECT_NE(describePortTest(c.result).find(c.says), std::string::npos)
        << std::hex << c.result << ": " << describePortTest(c.result);
}

} // namespace
