#include "tests/stress/Spawned.h"
#include "tests/stress/StoreSnapshot.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using stress::SlotRound;
using stress::Spawned;
using testing_support::readFile;
using testing_support::TempEnvironment;

namespace {

constexpr long Rounds = 1000;

// What a reader may see of one writer's slot: the rounds only go forward, and
// the folder is the drive's round or, between the writer's two writes, the one
// before it.
class SlotWatch
{
public:
    // Empty when `seen` is consistent with everything seen before; else why not.
    std::string check(const SlotRound &seen)
    {
        if (!seen.drive)
            return lastDrive_ == 0 ? "" : "the drive value went missing";
        const long folder = seen.folder.value_or(0);
        if (folder != *seen.drive && folder != *seen.drive - 1)
            return "folder round " + std::to_string(folder) + " beside drive round " +
                   std::to_string(*seen.drive);
        if (*seen.drive < lastDrive_)
            return "the drive went back from round " + std::to_string(lastDrive_) + " to " +
                   std::to_string(*seen.drive);
        lastDrive_ = *seen.drive;
        return "";
    }

private:
    long lastDrive_ = 0;
};

} // namespace

TEST(ConcurrentWrites, TwoWritersLoseNoWriteAndAReaderBesideThemSeesOnlyWholeStores)
{
    TempEnvironment environment;
    Spawned first({STORE_WRITER, "slot", "1", std::to_string(Rounds)});
    Spawned second({STORE_WRITER, "slot", "2", std::to_string(Rounds)});

    std::map<std::string, SlotWatch> watches;
    long reads = 0;
    while (!(first.ended() && second.ended())) {
        const std::string text = readFile(environment.storePath());
        if (text.empty())
            continue;
        ++reads;
        ASSERT_TRUE(text.ends_with('\n')) << "a store cut short:\n" << text;
        for (const std::string key : {"1", "2"}) {
            std::string problem;
            try {
                problem = watches[key].check(stress::slotRoundOf(text, key));
            } catch (const std::runtime_error &error) {
                problem = error.what();
            }
            ASSERT_EQ(problem, "") << "slot " << key << " in read " << reads << ":\n" << text;
        }
    }

    // Each writer checks at every round that its previous round is still there.
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    const std::string text = readFile(environment.storePath());
    for (const std::string key : {"1", "2"}) {
        const SlotRound last = stress::slotRoundOf(text, key);
        EXPECT_EQ(last.drive, Rounds) << key;
        EXPECT_EQ(last.folder, Rounds) << key;
    }
    EXPECT_GT(reads, 0);
}
