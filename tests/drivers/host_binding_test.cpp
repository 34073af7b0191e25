// The drivers bound the program's way (DriverBinding), on the virtual board
// and without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board_helpers.h"
#include "driver_rig.h"
#include "port_hint.h"
#include "quorvel/host/driver_binding.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/profile.h"
#include "quorvel/sim/board.h"
#include "case_name.h"

namespace quorvel::drivers::testing {
namespace {

class BindDriver : public ::testing::TestWithParam<const char*> {
protected:
    BindDriver() {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
        sim::board().reset();
    }
    ~BindDriver() override {
        sim::board().reset();
        std::filesystem::current_path(m_previous);
    }
    // Binds the staged driver with this [port]/[board] text; the boxes shown.
    std::vector<std::string> bind(const std::string& sections) {
        std::ofstream(folder.path + "/quorvel.ini") << "[main]\nport=888\n" << sections;
        platform::ProfileStore profile(folder.path + "/quorvel.ini");
        ControlBlock cb{};
        host::DriverBinding binding;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(binding.bind(stageDir() + "/drivers/" + GetParam() + ".so", profile, cb).has_value());
        ::testing::internal::GetCapturedStderr();
        EXPECT_NE(cb.bdport, nullptr);
        binding.release(cb);
        return boxes.texts();
    }
    std::string errorByte() const { return std::string(GetParam()) == "portlatchb" ? "FE" : "FF"; }

    sim::testing::ClockScope time;
    sim::testing::TempFolder folder;
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedMessageBoxService installedBoxes{&boxes};

private:
    std::filesystem::path m_previous;
};

TEST_P(BindDriver, PassesThePortTestOnTheVirtualBoard) {
    EXPECT_TRUE(bind("[port]\naccess=sim\n[board]\nchip=none\n").empty());
    EXPECT_EQ(sim::board().latch(0x5), 0x9B) << "the reset sequence ran";
}

TEST_P(BindDriver, ReportsTheHardwareErrorWithoutABoard) {
    // On the virtual board every machine check passes, so the second line is
    // what the port test says.
    EXPECT_EQ(bind("[port]\naccess=sim\n[board]\nattached=0\n"),
              std::vector<std::string>{"Hardware error: " + errorByte() + "\r\nBoard: no answer at all (error " +
                                       errorByte() +
                                       ": every line reads 1): the board is not connected, has no power, or port= "
                                       "is not this port; check the cable and the supply (see Edit > "
                                       "Settings, Check; or quorvel-cli doctor)"});
}

TEST_P(BindDriver, ReportsTheHardwareErrorWithoutAPort) {
    const std::vector<std::string> shown = bind("[port]\ndevice=" + folder.path + "/no-such-parport\n");
    EXPECT_EQ(quorvel::testing::withoutPortHint(shown), std::vector<std::string>{"Hardware error: " + errorByte()});
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, BindDriver, ::testing::ValuesIn(kDrivers), quorvel::test::CaseName());

} // namespace
} // namespace quorvel::drivers::testing
