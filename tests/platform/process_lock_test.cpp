// The advisory lock with its holder record. A second open file in the same
// process conflicts as a second process does (flock locks belong to the open
// file), so the cases run in one process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "quorvel/platform/process_lock.h"
#include "temp_folder.h"

namespace {

using quorvel::platform::deviceLockPlace;
using quorvel::platform::folderLockPlace;
using quorvel::platform::LockHolder;
using quorvel::platform::LockPlace;
using quorvel::platform::ProcessLock;
using quorvel::platform::readLockHolder;
using quorvel::testing::TempFolder;
using Status = ProcessLock::Status;

struct Place {
    const char* name;
    LockPlace (*make)(const TempFolder&);
};

const Place kPlaces[] = {
    {"a folder's lock file (made with its folder)",
     [](const TempFolder& t) { return folderLockPlace(t.file("store/sub"), "board.lock"); }},
    {"a device file with its record elsewhere",
     [](const TempFolder& t) {
         t.write("dev/parport0", "");
         std::filesystem::create_directories(t.file("run"));
         return deviceLockPlace(t.file("dev/parport0"), t.file("run"));
     }},
};

TEST(ProcessLock, ASecondHolderIsRefusedWithTheFirstNamedUntilItLetsGo) {
    for (const Place& kind : kPlaces) {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        const LockPlace place = kind.make(folder);
        ProcessLock first;
        ASSERT_EQ(first.take(place, "quorvel-cli write a.bin"), Status::Held) << first.error();
        EXPECT_TRUE(first.held());
        const LockHolder recorded = readLockHolder(place);
        EXPECT_EQ(recorded.pid, long(::getpid()));
        EXPECT_EQ(recorded.command, "quorvel-cli write a.bin");

        ProcessLock second;
        EXPECT_EQ(second.take(place, "quorvel-cli erase"), Status::Busy);
        EXPECT_FALSE(second.held());
        EXPECT_EQ(second.holder().pid, long(::getpid()));
        EXPECT_EQ(second.holder().command, "quorvel-cli write a.bin");

        first.release();
        EXPECT_EQ(readLockHolder(place).pid, 0);  // no stale record names a holder that left
        EXPECT_EQ(second.take(place, "quorvel-cli erase"), Status::Held);
        EXPECT_EQ(readLockHolder(place).command, "quorvel-cli erase");
    }
}

TEST(ProcessLock, WaitingTriesAgainUntilTheHolderLetsGoOrTheWaiterStops) {
    TempFolder folder;
    const LockPlace place = folderLockPlace(folder.path(), "board.lock");
    ProcessLock first;
    ASSERT_EQ(first.take(place, "holder"), Status::Held);

    // Stopped: a signal while waiting.
    ProcessLock stopped;
    int busyTold = 0;
    EXPECT_EQ(stopped.take(place, "waiter", [] { return false; }, [&](const LockHolder& h) {
        ++busyTold;
        EXPECT_EQ(h.command, "holder");
    }), Status::Interrupted);
    EXPECT_EQ(busyTold, 1);
    EXPECT_FALSE(stopped.held());

    // The holder lets go while the other waits: it gets the lock.
    ProcessLock waiter;
    int waits = 0;
    busyTold = 0;
    const Status status = waiter.take(
        place, "waiter",
        [&] {
            if (++waits == 2) first.release();
            return true;
        },
        [&](const LockHolder&) { ++busyTold; });
    EXPECT_EQ(status, Status::Held);
    EXPECT_EQ(busyTold, 1);  // said once, not at every try
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(readLockHolder(place).command, "waiter");
}

TEST(ProcessLock, APlaceThatCannotBeOpenedFailsWithTheReason) {
    TempFolder folder;
    ProcessLock lock;
    EXPECT_EQ(lock.take(deviceLockPlace(folder.file("dev/parport7"), folder.path()), "x"), Status::Failed);
    EXPECT_NE(lock.error().find("parport7"), std::string::npos) << lock.error();
    EXPECT_FALSE(lock.held());
}

TEST(ProcessLock, ARecordThatIsNotOneNamesNoHolder) {
    TempFolder folder;
    const char* records[] = {"", "\n", "abc write\n", "-5 write\n", "0 write\n"};
    for (const char* text : records) {
        SCOPED_TRACE(text);
        folder.write("board.lock", text);
        EXPECT_EQ(readLockHolder(folderLockPlace(folder.path(), "board.lock")).pid, 0);
    }
    folder.write("board.lock", "4242 quorvel write\n");
    const LockHolder holder = readLockHolder(folderLockPlace(folder.path(), "board.lock"));
    EXPECT_EQ(holder.pid, 4242);
    EXPECT_EQ(holder.command, "quorvel write");
}

}  // namespace
