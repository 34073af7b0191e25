// Which lock stands for the board the settings reach, how a busy board and a
// cancel are told, and the power-down outside a command.
#include <gtest/gtest.h>

#include "host_bed.h"
#include "quorvel/host/board_guard.h"
#include "quorvel/host/driver_binding.h"
#include "quorvel/host/settings.h"
#include "quorvel/platform/parport_inventory.h"
#include "quorvel/platform/port_settings.h"
#include "quorvel/platform/profile.h"

namespace quorvel::testing {
namespace {

TEST(BoardLockPlace, FollowsThePortAccessOfTheSettings) {
    TempFolder folder;
    folder.write("proc/sys/dev/parport/parport0/base-addr", "632\t1656\n");
    folder.write("proc/sys/dev/parport/parport1/base-addr", "888\t1912\n");
    platform::SystemPaths system;
    system.procRoot = folder.file("proc");
    system.devRoot = "/dev";
    const std::string lockFolder = platform::lockFolder();
    struct Case {
        const char* ini;
        std::optional<std::string> lockFile;  // nullopt: nothing to lock
        bool sameRecord;                      // the lock file holds the holder record
    };
    const Case cases[] = {
        {"[port]\naccess=sim\n", "/bench/virtual-chips/board.lock", true},
        {"[port]\naccess=SIM\n[board]\nstore=chips\n", "/bench/chips/board.lock", true},
        {"[port]\naccess=sim\n[board]\nstore=/var/chips\n", "/var/chips/board.lock", true},
        {"[port]\naccess=ppdev\ndevice=/dev/parport3\n", "/dev/parport3", false},
        {"[main]\nport=888\n", "/dev/parport1", false},  // ppdev by default, the device listed at the base
        {"[main]\nport=632\n[port]\naccess=ppdev\n", "/dev/parport0", false},
        {"[main]\nport=956\n", std::nullopt, false},  // no port there: the driver says so
        {"[main]\nport=888\n[port]\naccess=direct\n", lockFolder + "/quorvel-port-0x378.lock", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        folder.write("quorvel.ini", c.ini);
        const platform::ProfileStore ini(folder.file("quorvel.ini"));
        const std::uint16_t base = host::acceptedPort(ini.getInt("main", "port", host::kDefaultPort));
        const std::optional<platform::LockPlace> place =
            host::boardLockPlace(platform::readPortSettings(ini), base, "/bench", system);
        ASSERT_EQ(place.has_value(), c.lockFile.has_value());
        if (!place) continue;
        EXPECT_EQ(place->lockFile, *c.lockFile);
        EXPECT_EQ(place->holderFile == place->lockFile, c.sameRecord);
        EXPECT_EQ(place->create, c.sameRecord) << "a device file is never made";
        if (!c.sameRecord)
            EXPECT_EQ(place->holderFile, lockFolder + "/quorvel-" + c.lockFile->substr(5) + ".holder");
    }
}

TEST(BoardGuardTexts, BusyAndCancelled) {
    EXPECT_EQ(host::boardBusyText({4242, "quorvel-cli write"}),
              "the board is busy: quorvel-cli write (process 4242) is using it");
    EXPECT_EQ(host::boardBusyText({}), "the board is busy: another process is using it");
    EXPECT_EQ(host::boardBusyText({7, ""}), "the board is busy: a process (process 7) is using it");

    const std::pair<host::ProgressCancel, const char*> cancels[] = {
        {{true, 0x3400, 0x8000}, "cancelled at 40% (0x3400)"},
        {{true, 0x35C3, 0x8000}, "cancelled at 42% (0x35C3)"},
        {{true, 0, 0x8000}, "cancelled at 0% (0x0)"},
        {{true, 0x10, 0}, "cancelled at 0% (0x10)"},  // no end: no percentage to make up
        {{true, 0xFFFFFFFF, 0xFFFFFFFF}, "cancelled at 100% (0xFFFFFFFF)"},
    };
    for (const auto& [cancel, text] : cancels) EXPECT_EQ(host::cancelledText(cancel), text);
}

TEST(BoardGuardPowerDown, TheDriversResetWordWhenADriverIsBoundAndNothingWithout) {
    HostBed bed;
    host::Host& host = bed.startHost();
    const int before = bed.driver->bdportCalls;
    host::powerDownBoard(host);
    EXPECT_EQ(bed.driver->bdportCalls, before + 1);
    EXPECT_EQ(bed.driver->lastBdport, 0x0000);

    HostBed unbound;
    host::Host& none = unbound.makeHost(fixtureIni());  // not started: no driver
    host::powerDownBoard(none);
    EXPECT_EQ(unbound.driver->bdportCalls, 0);
}

TEST(BoardClaim, ASecondClaimOnTheSameStoreIsBusyUntilTheFirstLetsGo) {
    HostBed bed;
    host::Host& host = bed.makeHost("[port]\naccess=sim\n[board]\nstore=chips\n");
    host::readSettings(host.profile(), host.cwd(), host.settings(), host.cb()); // no modules: the port is read first
    ASSERT_TRUE(host.settings().port.virtualBoard());
    host::BoardClaim first, second;
    EXPECT_EQ(first.claim(host, "quorvel write"), host::BoardClaim::Outcome::Held);
    EXPECT_EQ(second.claim(host, "quorvel-cli erase"), host::BoardClaim::Outcome::Busy);
    EXPECT_EQ(second.holder().command, "quorvel write");
    int waits = 0;
    EXPECT_EQ(second.claim(host, "quorvel-cli erase", [&] { return ++waits < 3; }),
              host::BoardClaim::Outcome::Stopped);
    first.release();
    EXPECT_EQ(second.claim(host, "quorvel-cli erase"), host::BoardClaim::Outcome::Held);
}

// The lock is found from the settings the host read, as the driver gets
// them: a later change of the file does not move it.
TEST(BoardClaim, FollowsTheSettingsReadOnce) {
    HostBed bed;
    host::Host& host = bed.makeHost("[port]\naccess=sim\n[board]\nstore=chips\n");
    host::readSettings(host.profile(), host.cwd(), host.settings(), host.cb());
    bed.folder.write("quorvel.ini", "[port]\naccess=ppdev\ndevice=/dev/parport7\n[board]\nstore=chips\n");
    const std::optional<platform::LockPlace> place = host::boardLockPlace(host);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->lockFile, host.cwd() + "/chips/board.lock");
}

}  // namespace
}  // namespace quorvel::testing
