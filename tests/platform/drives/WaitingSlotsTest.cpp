#include "platform/drives/WaitingSlots.h"
#include "platform/PlatformError.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::WaitingList;
using platform::WaitingSlot;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// Whether `fd` polls readable now.
bool readable(int fd)
{
    pollfd descriptor{fd, POLLIN, 0};
    return ::poll(&descriptor, 1, 0) == 1 && (descriptor.revents & POLLIN);
}

} // namespace

TEST(WaitingSlots, ComeBackAsTheyWereWritten)
{
    const WaitingList list = {
        4242,
        {{0, "Z", "/media/you/DISK/写真", "/media/you/DISK/写真", "UUID=0c5e-11fe"},
         {7, "y", "relative", "/home/you/relative", ""}},
    };
    const std::string text = platform::formatWaitingSlots(list);
    EXPECT_EQ(text, "sorvane-waiting 3\nfollower\t4242\n0\tZ\t/media/you/DISK/写真\t"
                    "/media/you/DISK/写真\tUUID=0c5e-11fe\n7\ty\trelative\t/home/you/relative\t\n");
    EXPECT_EQ(platform::parseWaitingSlots(text), list);
    // A value that would break its line is left out rather than written broken.
    EXPECT_EQ(platform::formatWaitingSlots({7,
                                            {{1, "X", "a\tb", "a\tb", ""},
                                             {2, "W", "a\nb", "a\nb", ""},
                                             {3, "V", "/c", "/c", "UUID=\t"}}}),
              "sorvane-waiting 3\nfollower\t7\n");
}

TEST(WaitingSlots, WhatIsNotSuchAFileIsNone)
{
    const char *const texts[] = {
        "",
        "sorvane-waiting 2\n0\tZ\t/a\t/a\t\n",
        "sorvane-waiting 3\n",
        "sorvane-waiting 3\n0\tZ\t/a\t/a\t\n",
        "sorvane-waiting 3\nfollower\t12",
        "sorvane-waiting 3\nfollower 12\n",
        "sorvane-waiting 3\nprocess\t12\n",
        "sorvane-waiting 3\nfollower\t\n",
        "sorvane-waiting 3\nfollower\t0\n",
        "sorvane-waiting 3\nfollower\t-12\n",
        "sorvane-waiting 3\nfollower\t12x\n",
        "sorvane-waiting 3\nfollower\t99999999999999999999\n",
        "sorvane-waiting 3\nfollower\t12\t\n",
        "sorvane-waiting 3\nfollower\t12\n0\tZ\t/a\t/a\n",
        "sorvane-waiting 3\nfollower\t12\n0\tZ\t/a\t/a\t",
        "sorvane-waiting 3\nfollower\t12\n10\tZ\t/a\t/a\t\n",
        "sorvane-waiting 3\nfollower\t12\nx\tZ\t/a\t/a\t\n",
        "sorvane-waiting 3\nfollower\t12\n3\tZ\t/a\t/a\t\n3\tY\t/b\t/b\t\n",
        "sorvane-waiting 3\nfollower\t12\n3\tZ\t/a\t/a\t\n1\tY\t/b\t/b\t\n",
    };
    for (const char *text : texts)
        EXPECT_EQ(platform::parseWaitingSlots(text), std::nullopt) << text;
    EXPECT_EQ(platform::parseWaitingSlots("sorvane-waiting 3\nfollower\t12\n"),
              (WaitingList{12, {}}));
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

// The file counts only while its follower holds the lock, and it goes with the
// lock: one left by a follower that was killed is not read.
TEST(WaitingSlotsFile, IsReadOnlyUnderALiveFollowersLockAndGoesWithIt)
{
    const TempEnvironment environment;
    const std::vector<WaitingSlot> slots = {{2, "Z", "/gone", "/gone", ""}};
    {
        const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
        ASSERT_TRUE(lock);
        EXPECT_FALSE(platform::takeFollowerLock()) << "a second follower took the lock";
        lock->keepWaiting(slots);
        EXPECT_EQ(platform::readWaitingSlots().entries, slots);
        EXPECT_EQ(platform::parseWaitingSlots(readFile(platform::waitingSlotsPath())),
                  (WaitingList{::getpid(), slots}));
    }
    EXPECT_FALSE(std::filesystem::exists(platform::waitingSlotsPath()));

    // As a follower killed outright leaves it: the file, and no lock held.
    writeFile(platform::waitingSlotsPath(), platform::formatWaitingSlots({::getpid(), slots}));
    EXPECT_EQ(platform::readWaitingSlots().entries, std::vector<WaitingSlot>());

    const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
    ASSERT_TRUE(lock);
    writeFile(platform::waitingSlotsPath(), "not one\n");
    EXPECT_THROW(platform::readWaitingSlots(), platform::Error);
    EXPECT_EQ(platform::waitingSlotsShown().entries, std::vector<WaitingSlot>());
    lock->keepWaiting({});
    EXPECT_FALSE(std::filesystem::exists(platform::waitingSlotsPath()));
}

// A look at the waiting slots, as the window's refresh and --status make at
// any time, never keeps a follower starting at that moment from its lock:
// looking takes nothing.
TEST(WaitingSlotsFile, ALookNeverKeepsAFollowerFromItsLock)
{
    const TempEnvironment environment;
    {
        const std::optional<platform::FollowerLock> made = platform::takeFollowerLock();
    }
    std::atomic<bool> done = false;
    std::thread looking([&] {
        while (!done)
            platform::readWaitingSlots();
    });
    int refused = 0;
    for (int start = 0; start < 2000; ++start)
        refused += !platform::takeFollowerLock();
    done = true;
    looking.join();
    EXPECT_EQ(refused, 0);
}

// Under a held lock, the file of a follower whose process is gone (a killed
// one's, before the next follower writes its own) is not read either; that of
// a live one comes with a descriptor that polls readable once it has ended.
TEST(WaitingSlotsFile, ComesWithItsFollowersEnd)
{
    const TempEnvironment environment;
    const fs::path scratch = environment.root() / "scratch";
    fs::create_directories(scratch);
    const std::optional<platform::FollowerLock> lock = platform::takeFollowerLock();
    ASSERT_TRUE(lock);
    const std::vector<WaitingSlot> slots = {{2, "Z", "/gone", "/gone", ""}};

    pid_t ended = 0;
    {
        testing_support::RunningProgram follower("/bin/sleep", {"60"}, scratch);
        ended = follower.pid();
        writeFile(platform::waitingSlotsPath(), platform::formatWaitingSlots({ended, slots}));
        const platform::Waiting waiting = platform::readWaitingSlots();
        EXPECT_EQ(waiting.entries, slots);
        ASSERT_TRUE(waiting.follower.valid());
        EXPECT_FALSE(readable(waiting.follower.get()));
        ::kill(follower.pid(), SIGKILL);
        ASSERT_TRUE(follower.finish(std::chrono::seconds(30)));
        EXPECT_TRUE(readable(waiting.follower.get()));
    }
    const platform::Waiting gone = platform::readWaitingSlots();
    EXPECT_EQ(gone.entries, std::vector<WaitingSlot>());
    EXPECT_FALSE(gone.follower.valid());
}
