#include "platform/drives/WaitingSlots.h"
#include "platform/PlatformError.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

using platform::WaitingSlot;
using testing_support::TempEnvironment;

TEST(WaitingSlots, ComeBackAsTheyWereWritten)
{
    const std::vector<WaitingSlot> slots = {
        {0, "Z", "/media/you/DISK/写真", "/media/you/DISK/写真", "UUID=0c5e-11fe"},
        {7, "y", "relative", "/home/you/relative", ""},
    };
    const std::string text = platform::formatWaitingSlots(slots);
    EXPECT_EQ(text, "sorvane-waiting 2\n0\tZ\t/media/you/DISK/写真\t/media/you/DISK/写真\t"
                    "UUID=0c5e-11fe\n7\ty\trelative\t/home/you/relative\t\n");
    EXPECT_EQ(platform::parseWaitingSlots(text), slots);
    // A value that would break its line is left out rather than written broken.
    EXPECT_EQ(platform::formatWaitingSlots({{1, "X", "a\tb", "a\tb", ""},
                                            {2, "W", "a\nb", "a\nb", ""},
                                            {3, "V", "/c", "/c", "UUID=\t"}}),
              "sorvane-waiting 2\n");
}

TEST(WaitingSlots, WhatIsNotSuchAFileIsNone)
{
    const char *const texts[] = {
        "",
        "sorvane-waiting 1\n0\tZ\t/a\t/a\n",
        "sorvane-waiting 2",
        "sorvane-waiting 2\n0\tZ\t/a\t/a\n",
        "sorvane-waiting 2\n0\tZ\t/a\t/a\t",
        "sorvane-waiting 2\n10\tZ\t/a\t/a\t\n",
        "sorvane-waiting 2\nx\tZ\t/a\t/a\t\n",
        "sorvane-waiting 2\n3\tZ\t/a\t/a\t\n3\tY\t/b\t/b\t\n",
        "sorvane-waiting 2\n3\tZ\t/a\t/a\t\n1\tY\t/b\t/b\t\n",
    };
    for (const char *text : texts)
        EXPECT_EQ(platform::parseWaitingSlots(text), std::nullopt) << text;
    EXPECT_EQ(platform::parseWaitingSlots("sorvane-waiting 2\n"), std::vector<WaitingSlot>());
}

// A missing slot becomes waiting only with the very values the follower waits
// for, and names the volume kept for it; every other state stays as it was.
TEST(WithWaiting, MarksAMissingSlotWithTheSameValues)
{
    const std::vector<WaitingSlot> waiting = {{4, "Z", "/media/DISK", "/media/DISK", "UUID=1"}};
    platform::SlotStatus missing;
    missing.state = platform::SlotState::Missing;
    platform::SlotStatus expected = missing;
    expected.state = platform::SlotState::Waiting;
    expected.awaited = "/media/DISK";
    expected.awaitedVolume = "UUID=1";
    EXPECT_EQ(platform::withWaiting(missing, 4, "Z", "/media/DISK", waiting), expected);
    EXPECT_EQ(platform::withWaiting(missing, 5, "Z", "/media/DISK", waiting), missing);
    EXPECT_EQ(platform::withWaiting(missing, 4, "Y", "/media/DISK", waiting), missing);
    EXPECT_EQ(platform::withWaiting(missing, 4, "Z", "/media/DISK2", waiting), missing);
    platform::SlotStatus unmapped;
    unmapped.state = platform::SlotState::Unmapped;
    EXPECT_EQ(platform::withWaiting(unmapped, 4, "Z", "/media/DISK", waiting), unmapped);
}

// The file counts only while its follower holds the lock: one left by a
// follower that was killed is not read.
TEST(WaitingSlotsFile, IsReadOnlyUnderALiveFollowersLock)
{
    const TempEnvironment environment;
    const std::vector<WaitingSlot> slots = {{2, "Z", "/gone", "/gone", ""}};
    {
        const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
        ASSERT_TRUE(lock);
        EXPECT_FALSE(platform::takeFollowerLock()) << "a second follower took the lock";
        platform::writeWaitingSlots(slots);
        EXPECT_EQ(platform::readWaitingSlots(), slots);
    }
    EXPECT_TRUE(std::filesystem::exists(platform::waitingSlotsPath()));
    EXPECT_EQ(platform::readWaitingSlots(), std::vector<WaitingSlot>());

    const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
    ASSERT_TRUE(lock);
    testing_support::writeFile(platform::waitingSlotsPath(), "not one\n");
    EXPECT_THROW(platform::readWaitingSlots(), platform::Error);
    EXPECT_EQ(platform::waitingSlotsShown(), std::vector<WaitingSlot>());
    platform::writeWaitingSlots({});
    EXPECT_FALSE(std::filesystem::exists(platform::waitingSlotsPath()));
}
