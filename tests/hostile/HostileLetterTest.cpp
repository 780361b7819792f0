/*
 * Checks what happens to odd drive letters, judging storage and mapping apart. The store must hand
 * a letter back exactly as typed, valid or not. Mapping and unmapping go further: the command line
 * they start is recorded, then run in a temporary environment, and the exit status, error text and
 * paths on disk show whether it was refused or took effect.
 */
#include "store/Module1.h"
#include "tests/hostile/RunLine.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using namespace Module1;
using testing_support::RecordedStarts;
using testing_support::TempEnvironment;

namespace {

// Letters as a user may type them into the letter box. Only "z" names a drive;
// every other one is refused by the SUBST stand-in.
const char *const RefusedLetters[] = {"", "Z:", "ZZ", "../x", "-h", "&", "Z: /D", "/", ".."};

class HostileLetter : public ::testing::Test
{
protected:
    HostileLetter()
    {
        fs::create_directories(folder_);
        fs::create_directories(environment_.drivesFolder());
        // What a letter leading out of the drives folder would hit.
        testing_support::writeFile(environment_.root() / "x", "keep");
        // Gives the lower-case test a drive to unmap, and the refused letters one more path they
        // must leave alone.
        fs::create_symlink(folder_, environment_.drivesFolder() / "Y:");
    }

    // Starts the line that `start` makes, waits for it and returns it.
    template <typename Start> testing_support::Finished run(Start start)
    {
        // The recorder must exist before start() runs. A wrong count does not end the function,
        // but at(0) throws when nothing was recorded.
        RecordedStarts starts;
        start();
        EXPECT_EQ(starts.lines().size(), 1u);
        return hostile::runLine(starts.lines().at(0), environment_.root());
    }

    TempEnvironment environment_;
    // Initialised from environment_, so it must stay declared after it.
    const fs::path folder_ = environment_.root() / "data";
};

} // namespace

TEST_F(HostileLetter, IsStoredExactlyAsTyped)
{
    for (const std::string letter : {"", "z", "Z:", "ZZ", "../x", "-h", "&"}) {
        EXPECT_NE(SetIniValue(DriveSection, "0", letter), 0) << letter;
        EXPECT_EQ(GetIniValue(DriveSection, "0"), letter);
    }
}

TEST_F(HostileLetter, ThatIsNoDriveIsRefusedAndChangesNothingAnywhere)
{
    const std::set<fs::path> before = testing_support::tree(environment_.root());
    for (const std::string letter : RefusedLetters) {
        const testing_support::Finished mapped = run([&] { MapFolder(letter, folder_.string()); });
        EXPECT_NE(mapped.status, 0) << letter;
        EXPECT_NE(mapped.errors, "") << letter;
        const testing_support::Finished unmapped = run([&] { UnmapLetter(letter); });
        EXPECT_NE(unmapped.status, 0) << letter;
        EXPECT_NE(unmapped.errors, "") << letter;
        EXPECT_EQ(testing_support::tree(environment_.root()), before) << letter;
    }
    // The trees compared above hold paths only, so an overwritten file would show up just here.
    EXPECT_EQ(testing_support::readFile(environment_.root() / "x"), "keep");
}

TEST_F(HostileLetter, InLowerCaseNamesTheDriveOfItsCapital)
{
    EXPECT_EQ(run([&] { MapFolder("z", folder_.string()); }).status, 0);
    EXPECT_EQ(fs::read_symlink(environment_.drivesFolder() / "Z:"), folder_);
    EXPECT_EQ(run([&] { UnmapLetter("y"); }).status, 0);
    // symlink_status looks at the link itself; a plain exists would follow it to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(environment_.drivesFolder() / "Y:")));
}
