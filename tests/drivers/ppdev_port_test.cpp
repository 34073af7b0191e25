// The ppdev back end as far as a machine without a parallel port allows:
// the device look-up from a fake proc tree and every way of failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board_helpers.h"
#include "ppdev_port.h"

namespace quorvel::drivers::testing {
namespace {

using sim::testing::TempFolder;
namespace fs = std::filesystem;

class PpdevTree : public ::testing::Test {
protected:
    PpdevTree() {
        paths.procRoot = folder.path + "/proc";
        paths.devRoot = folder.path + "/dev";
        fs::create_directories(paths.devRoot);
        fs::create_directories(paths.procRoot + "/sys/dev/parport/default");
        std::ofstream(paths.procRoot + "/sys/dev/parport/default/spintime") << "500\n";
    }
    void addPort(const std::string& name, const std::string& baseAddr) {
        fs::create_directories(paths.procRoot + "/sys/dev/parport/" + name);
        std::ofstream(paths.procRoot + "/sys/dev/parport/" + name + "/base-addr") << baseAddr;
    }
    TempFolder folder;
    PpdevPaths paths;
};

TEST_F(PpdevTree, DeviceWhoseBaseAddressMatches) {
    addPort("parport0", "632\t1656\n");
    addPort("parport1", "888\t1912\n");
    addPort("parport2", "0x3bc\n");
    addPort("parport3", "");
    EXPECT_EQ(findParportDevice(paths, 888), paths.devRoot + "/parport1");
    EXPECT_EQ(findParportDevice(paths, 632), paths.devRoot + "/parport0");
    EXPECT_EQ(findParportDevice(paths, 956), paths.devRoot + "/parport2");
    EXPECT_EQ(findParportDevice(paths, 0x300), "");
    EXPECT_EQ(findParportDevice(paths, 63), "") << "a prefix of 632 is not a match";
}

TEST_F(PpdevTree, NoProcTreeFindsNothing) {
    paths.procRoot = folder.path + "/nowhere";
    EXPECT_EQ(findParportDevice(paths, 888), "");
}

TEST_F(PpdevTree, NoPortAtTheBaseReadsFFAndSaysSoOncePerBase) {
    addPort("parport0", "632\t1656\n");
    PpdevPort port("", paths);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port.read(888, platform::kPortStatus), 0xFF);
    port.write(888, platform::kPortData, 0x88);
    EXPECT_EQ(port.read(888, platform::kPortData), 0xFF);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no parallel port at 0x378"), std::string::npos) << said;
    EXPECT_NE(said.find("modprobe"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // A new base is looked up again: parport0 is listed there, but its device is missing.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port.read(632, platform::kPortStatus), 0xFF);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open " + paths.devRoot + "/parport0 for the port at 0x278"), std::string::npos)
        << said;
    EXPECT_EQ(port.openDevice(), "");
}

TEST_F(PpdevTree, DeviceThatRefusesTheClaimReadsFF) {
    addPort("parport1", "888\t1912\n");
    std::ofstream(paths.devRoot + "/parport1") << "not a port"; // opens, but knows no ppdev ioctl
    PpdevPort port("", paths);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port.read(888, platform::kPortData), 0xFF);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot claim " + paths.devRoot + "/parport1"), std::string::npos) << said;
    EXPECT_EQ(port.openDevice(), "");
}

TEST_F(PpdevTree, NamedDeviceIsUsedWhateverTheBase) {
    const std::string device = folder.path + "/my-port";
    PpdevPort port(device, paths);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(port.read(888, platform::kPortStatus), 0xFF);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open " + device), std::string::npos) << said;
}

} // namespace
} // namespace quorvel::drivers::testing
