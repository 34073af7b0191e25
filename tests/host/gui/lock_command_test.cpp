// Device > Lock in the main window: greyed for a flash part whose row names
// no lock, offered for the AT89C51, whose Lock tells the level it sets.
// The real modules on the virtual board with their shipped chip lists.
#include "staged_bed.h"

#include <QAction>

#include <gtest/gtest.h>

#include "quorvel/resources/ids.h"

using namespace quorvel;
using namespace quorvel::resources;
using quorvel::testing::StagedBed;

namespace {

TEST(LockCommand, IsGreyedForAFlashPartWithoutASoftwareLock)
{
    StagedBed bed("Am29F040B", "Am29F040B", "JEDECFLASH");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& frame = *bed.frame;
    EXPECT_TRUE(frame.commandEnabled(kIdDeviceReadId));
    EXPECT_TRUE(frame.commandEnabled(kIdDeviceErase));
    EXPECT_FALSE(frame.commandEnabled(kIdDeviceLock));
    ASSERT_NE(frame.action(kIdDeviceLock), nullptr);
    EXPECT_FALSE(frame.action(kIdDeviceLock)->isEnabled());
    EXPECT_FALSE(frame.runCommand(kIdDeviceLock));
    EXPECT_TRUE(bed.messages().empty());
}

TEST(LockCommand, TellsTheLevelItSetsOnAnAt89c51)
{
    StagedBed bed("AT89C51", "AT89C51", "MCUPROG");
    ASSERT_TRUE(bed.start()) << ::testing::PrintToString(bed.messages());
    gui::CMainFrame& frame = *bed.frame;
    ASSERT_TRUE(frame.action(kIdDeviceLock)->isEnabled());
    ASSERT_TRUE(frame.runCommand(kIdDeviceLock));
    EXPECT_EQ(bed.messages(),
              (std::vector<std::string>{
                  "Lock level 2 programs LB1 and LB2: programming and verify will be disabled until a chip erase",
                  "lock level 2: programming and verify are disabled"}));
    // A blank check of the locked part: it reads all FF, and says what that may mean.
    bed.boxes.clear();
    ASSERT_TRUE(frame.runCommand(kIdDeviceBlank));
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_NE(bed.messages()[0].find("it is blank, or locked at level 2 or 3"), std::string::npos) << bed.messages()[0];
}

} // namespace
