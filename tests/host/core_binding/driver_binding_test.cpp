// Binding the fixture drivers with the real DriverBinding: exports, the port
// rule, the ControlBlock slots, init and its hardware error.
#include <gtest/gtest.h>

#include "host_bed.h"
#include "quorvel/host/driver_binding.h"
#include "case_name.h"

namespace {

using namespace quorvel::host;
using namespace quorvel::testing;

struct PortCase {
    const char* iniLine;  // nullptr: no "port" key
    std::uint16_t port;
};

const PortCase kPortCases[] = {
    {nullptr, 888},       {"port=888", 888},   {"port=632", 632}, {"port=956", 956},
    {"port=700", 888},    // 0x2BC is no accepted base
    {"port=0x278", 888},  // hexadecimal reads as 0
    {"port=66168", 632},  // 65536 + 632: the low 16 bits count
    {"port=-1", 888},     {"port=abc", 888},   {"port=632abc", 632},
};

class PortRule : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortRule, TheIniPortReachesTheDriverBeforeInit) {
    HostBed bed;
    const PortCase& c = GetParam();
    Host& host = bed.makeHost(fixtureIni(c.iniLine ? std::string(c.iniLine) + "\n" : ""));
    ASSERT_EQ(host.startup(), kStartupOk);
    EXPECT_EQ(bed.driver->portAtInit, c.port);
    EXPECT_EQ(host.portadr(), c.port);
    auto* portadr = static_cast<std::uint16_t*>(bed.driver.symbol("portadr"));
    EXPECT_EQ(*portadr, c.port);
    EXPECT_TRUE(bed.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Ports, PortRule, ::testing::ValuesIn(kPortCases), [](const auto& info) {
    return quorvel::test::caseName(info.param.iniLine ? info.param.iniLine : "no port key", info.index);
});

TEST(AcceptedPort, OnlyTheThreeBases) {
    EXPECT_EQ(acceptedPort(888), 888);
    EXPECT_EQ(acceptedPort(632), 632);
    EXPECT_EQ(acceptedPort(956), 956);
    EXPECT_EQ(acceptedPort(0), 888);
    EXPECT_EQ(acceptedPort(0x10000 + 956), 956);
}

class MissingExport : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingExport, ShowsWrongDriverAndBindsNothing) {
    HostBed bed;
    const std::string file = std::string("fixture_driver_no_") + GetParam() + ".so";
    FixtureDriver lacking(file);
    Host& host = bed.makeHost(fixtureIni());
    host.settings().driver = fixturePath(file);
    EXPECT_FALSE(host.bindDriver());
    EXPECT_EQ(bed.messages(), std::vector<std::string>{"Wrong Driver"});
    EXPECT_FALSE(host.driverBound());
    EXPECT_EQ(lacking->initCalls, 0);
    EXPECT_EQ(host.cb().bdport, nullptr);
    EXPECT_EQ(host.cb().voltage, nullptr);
    EXPECT_EQ(host.cb().VccTable, nullptr);
    EXPECT_EQ(host.cb().VidTable, nullptr);
}

INSTANTIATE_TEST_SUITE_P(SevenExports, MissingExport,
                         ::testing::Values("init", "bdport", "voltage", "portadr", "VccTable",
                                           "VppTable", "VidTable"),
                         quorvel::test::CaseName());

TEST(DriverBinding, CantLoadNamesThePathAsConfigured) {
    const struct {
        std::string driver;
        std::string message;
        std::string reasonHas; // the loader names the file it could not use
    } cases[] = {
        {"", "Can't load driver: ", "no driver is set"},
        {"/nonexistent/portlatch.so", "Can't load driver: /nonexistent/portlatch.so", "/nonexistent/portlatch.so"},
        {fixturePath("FIXTURE_MODULE.cfg"), "Can't load driver: " + fixturePath("FIXTURE_MODULE.cfg"),
         fixturePath("FIXTURE_MODULE.cfg")},
    };
    for (const auto& c : cases) {
        HostBed bed;
        Host& host = bed.makeHost(fixtureIni());
        host.settings().driver = c.driver;
        EXPECT_FALSE(host.bindDriver());
        EXPECT_EQ(firstLines(bed.messages()), std::vector<std::string>{c.message});
        ASSERT_EQ(bed.messages().size(), 1u);
        EXPECT_NE(reasonLine(bed.messages()[0]).find(c.reasonHas), std::string::npos) << bed.messages()[0];
        EXPECT_FALSE(host.driverBound());
    }
}

TEST(DriverBinding, FillsTheDriverSlotsAndTheHostServices) {
    HostBed bed;
    Host& host = bed.makeHost(fixtureIni());
    ASSERT_EQ(host.startup(), kStartupOk);
    const ControlBlock& cb = host.cb();
    EXPECT_EQ(reinterpret_cast<void*>(cb.bdport), bed.driver.symbol("bdport"));
    EXPECT_EQ(reinterpret_cast<void*>(cb.voltage), bed.driver.symbol("voltage"));
    EXPECT_EQ(cb.VccTable, bed.driver.symbol("VccTable"));
    EXPECT_EQ(cb.VppTable, bed.driver.symbol("VppTable"));
    EXPECT_EQ(cb.VidTable, bed.driver.symbol("VidTable"));
    EXPECT_EQ(cb.VccTable[0], kFixtureVccTable[0]);
    EXPECT_EQ(cb.delay, serviceDelay);
    EXPECT_EQ(cb.getbyte, serviceGetByte);
    EXPECT_EQ(cb.putbyte, servicePutByte);
    EXPECT_EQ(cb.bufptr, serviceBufPtr);
    EXPECT_EQ(cb.spare, serviceSpare);
    EXPECT_EQ(cb.setmark, serviceSetMark);
    EXPECT_EQ(cb.progress, serviceProgress);
    EXPECT_EQ(cb.message, serviceMessage);
    EXPECT_EQ(bed.driver->initCalls, 1);
    EXPECT_EQ(bed.driver->bdportCalls, 0);  // the host sends nothing itself
}

TEST(DriverBinding, HardwareErrorIsShownButTheBindingHolds) {
    const struct {
        int initResult;
        const char* message;  // nullptr: none
    } cases[] = {
        {0, nullptr},
        {0x01FF, "Hardware error: FF"},
        {0x017F, "Hardware error: 7F"},
        {0x0105, "Hardware error: 05"},
        {0x10000, nullptr},  // only bits 0-15 count
        {0x0200, "Hardware error: 00"},
    };
    for (const auto& c : cases) {
        HostBed bed;
        bed.driver->initResult = c.initResult;
        Host& host = bed.makeHost(fixtureIni());
        EXPECT_EQ(host.startup(), kStartupOk) << c.initResult;
        EXPECT_TRUE(host.driverBound());
        // The test's result is told to the caller, not only in the message.
        EXPECT_EQ(host.portTestResult(), c.initResult & 0xFFFF) << c.initResult;
        EXPECT_EQ(bed.messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.initResult;
    }
}

TEST(DriverBinding, RebindingTakesThePortFromTheIniAgain) {
    HostBed bed;
    Host& host = bed.makeHost(fixtureIni("port=956\n"));
    ASSERT_EQ(host.startup(), kStartupOk);
    host.setPortadr(632);  // chosen in the Settings dialog, not saved
    EXPECT_EQ(bed.driver->portAtInit, 956);
    auto* portadr = static_cast<std::uint16_t*>(bed.driver.symbol("portadr"));
    EXPECT_EQ(*portadr, 632);
    ASSERT_TRUE(host.bindDriver());
    EXPECT_EQ(*portadr, 956);
    EXPECT_EQ(bed.driver->initCalls, 2);
}

} // namespace
