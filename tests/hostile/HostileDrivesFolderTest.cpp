#include "store/Module1.h"
#include "tests/hostile/RunLine.h"
#include "tests/support/RecordedStarts.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using testing_support::RecordedStarts;
using testing_support::TempEnvironment;

namespace {

testing_support::Finished mapZ(const fs::path &folder, const fs::path &scratch)
{
    RecordedStarts starts;
    Module1::MapFolder("Z", folder.string());
    return hostile::runLine(starts.lines().at(0), scratch);
}

} // namespace

// A drives folder that is no folder is refused with a message naming it, and
// nothing is written anywhere.
TEST(HostileDrivesFolder, ThatIsAFileOrADanglingLinkIsRefused)
{
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a file");
        TempEnvironment environment;
        const fs::path folder = environment.root() / "data";
        fs::create_directories(folder);
        if (dangling)
            fs::create_symlink(environment.root() / "gone", environment.drivesFolder());
        else
            testing_support::writeFile(environment.drivesFolder(), "keep");
        const std::set<fs::path> before = testing_support::tree(environment.root());

        const testing_support::Finished finished = mapZ(folder, environment.root());
        EXPECT_NE(finished.status, 0);
        EXPECT_NE(finished.errors.find(environment.drivesFolder().string()), std::string::npos)
            << finished.errors;
        EXPECT_EQ(testing_support::tree(environment.root()), before);
        if (!dangling) {
            EXPECT_EQ(testing_support::readFile(environment.drivesFolder()), "keep");
        }
    }
}

// A drives folder named explicitly by $SORVANE_DRIVES that is a link is the
// user's own choice: the mapping lands where it points, and only there.
TEST(HostileDrivesFolder, ThatIsALinkHoldsTheMappingWhereItPoints)
{
    TempEnvironment environment;
    const fs::path folder = environment.root() / "data";
    const fs::path elsewhere = environment.root() / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, environment.drivesFolder());
    std::set<fs::path> expected = testing_support::tree(environment.root());

    EXPECT_EQ(mapZ(folder, environment.root()).status, 0);
    expected.insert(elsewhere / "Z:");
    EXPECT_EQ(testing_support::tree(environment.root()), expected);
    EXPECT_EQ(fs::read_symlink(elsewhere / "Z:"), folder);
}
