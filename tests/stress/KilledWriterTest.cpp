#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFormat.h"
#include "store/Module1.h"
#include "tests/stress/Spawned.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using stress::Spawned;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::waitFor;

namespace {

constexpr int Kills = 40;

// A store large enough that a write takes a while, so that the kills land in the
// middle of reading, writing, flushing and renaming.
std::string largeStore()
{
    std::string text = "[Drive]\n0=0\n[Folder]\n0=/kept\n[Filler]\n";
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string(i) + "=" + std::string(60, char('a' + i % 26)) + "\n";
    return text;
}

} // namespace

TEST(KilledWriter, LeavesTheOldOrTheNewStoreNoLockHeldAndNoLeftoverForLong)
{
    TempEnvironment environment;
    const std::string initial = largeStore();
    environment.writeStore(initial);
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> microseconds(0, 20000);

    for (int kill = 0; kill < Kills; ++kill) {
        const std::string before = readFile(environment.storePath());
        Spawned writer({STORE_WRITER, "count", "1000000"});
        // The kill lands among the writes, not before the first.
        ASSERT_TRUE(waitFor([&] { return readFile(environment.storePath()) != before; }));
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        writer.kill();

        // Every state the writer passes through is the initial text with one
        // round in "Drive" 0; anything else is a torn or mixed store.
        const std::string text = readFile(environment.storePath());
        const auto round = platform::findProfileValue(text, "Drive", "0");
        ASSERT_TRUE(round.has_value()) << "after kill " << kill;
        ASSERT_EQ(text, platform::setProfileValue(initial, "Drive", "0", *round))
            << "after kill " << kill;
    }
    EXPECT_NE(Module1::SetIniValue("Drive", "0", "after"), 0);
    EXPECT_EQ(Module1::GetIniValue("Drive", "0"), "after");
    // The next write clears away the temporary files the killed writers left.
    std::set<fs::path> files;
    for (const auto &entry : fs::directory_iterator(environment.windowsDirectory()))
        files.insert(entry.path());
    EXPECT_EQ(files, (std::set<fs::path>{environment.storePath(),
                                         environment.storePath().string() + ".lock"}));
}
