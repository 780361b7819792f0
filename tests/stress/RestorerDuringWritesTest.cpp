#include "restorer/Form1.h"
#include "tests/stress/Spawned.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using stress::Spawned;
using testing_support::RecordedStarts;
using testing_support::TempEnvironment;

namespace {

constexpr long Rounds = 200;
constexpr std::size_t Slots = 10;

// Empty when `line` maps a slot to one of the two states the "flip" writer gives
// it (letter A + n with ROOT/a/n, or K + n with ROOT/b/n; the two values of a
// slot are two writes, so a letter may meet the folder of the other state).
std::string problemOf(const std::string &line, const fs::path &root)
{
    const std::string prefix = "command.com /c SUBST ";
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 3)
        return "not a mapping line";
    const char letter = line[prefix.size()];
    if (letter < 'A' || letter > 'T' || line.compare(prefix.size() + 1, 2, ": ") != 0)
        return "a letter the writer never wrote";
    const std::string slot = std::to_string((letter - 'A') % Slots);
    const std::string folder = line.substr(prefix.size() + 3);
    if (folder != (root / "a" / slot).string() && folder != (root / "b" / slot).string())
        return "a folder the writer never wrote for slot " + slot;
    return "";
}

} // namespace

TEST(RestorerDuringWrites, EveryRunReadsEverySlotInAStateTheWriterGaveIt)
{
    TempEnvironment environment;
    const fs::path root = environment.root();
    for (std::size_t slot = 0; slot < Slots; ++slot) {
        fs::create_directories(root / "a" / std::to_string(slot));
        fs::create_directories(root / "b" / std::to_string(slot));
    }
    // Every slot starts in the writer's second state, so every slot is always set.
    std::string drives = "[Drive]\n";
    std::string folders = "[Folder]\n";
    for (std::size_t slot = 0; slot < Slots; ++slot) {
        const std::string key = std::to_string(slot);
        drives += key + "=" + char('K' + slot) + "\n";
        folders += key + "=" + (root / "b" / key).string() + "\n";
    }
    environment.writeStore(drives + folders);
    Spawned writer({STORE_WRITER, "flip", root.string(), std::to_string(Rounds)});

    int runs = 0;
    while (!writer.ended()) {
        RecordedStarts starts;
        Form1::Form_Load();
        ++runs;
        const std::vector<std::string> lines = starts.lines();
        ASSERT_EQ(lines.size(), Slots) << "run " << runs;
        for (const std::string &line : lines)
            ASSERT_EQ(problemOf(line, root), "") << line;
    }
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_GT(runs, 0);
}
