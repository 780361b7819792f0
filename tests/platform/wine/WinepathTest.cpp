#include "platform/programs/ProgramLookup.h"
#include "platform/wine/WineLetters.h"

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::runProgram;
using testing_support::ScopedVariable;

// A real Wine: a Windows path on the new letter leads to the mapped folder.
TEST(Winepath, WindowsPathResolvesThroughTheLink)
{
    const auto winepath = platform::findOnPath("winepath");
    const auto wineserver = platform::findOnPath("wineserver");
    if (!winepath || !wineserver)
        GTEST_SKIP() << "Wine is not installed (Debian: apt-get install wine)";
    testing_support::TempEnvironment environment;
    const fs::path prefix = environment.root() / "prefix";
    const fs::path data = environment.root() / "data";
    const fs::path scratch = environment.root() / "scratch";
    fs::create_directories(data);
    fs::create_directories(scratch);
    fs::create_directories(environment.drivesFolder());
    fs::create_symlink(data, environment.drivesFolder() / "Y:");
    testing_support::writeFile(data / "readme.txt", "hello");
    fs::create_directories(environment.root() / "home");
    const ScopedVariable home("HOME", (environment.root() / "home").string());
    const ScopedVariable winePrefix("WINEPREFIX", prefix.string());
    const ScopedVariable quiet("WINEDEBUG", "-all");
    // No Mono or Gecko installer and no menu entries: none is needed to name a path.
    const ScopedVariable overrides("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=");

    // Wine makes the prefix on its first use, as it does for a user.
    const Finished made = runProgram(*winepath, {"-u", "C:\\"}, scratch);
    ASSERT_EQ(made.status, 0) << made.errors;
    platform::wine::reconcileLetters({prefix}, environment.drivesFolder(), [] { return "Y"; });
    const Finished found = runProgram(*winepath, {"-u", "Y:\\readme.txt"}, scratch);
    runProgram(*wineserver, {"-k"}, scratch);

    ASSERT_EQ(found.status, 0) << found.errors;
    const fs::path unixPath = found.output.substr(0, found.output.find('\n'));
    EXPECT_EQ(unixPath, prefix / "dosdevices/y:/readme.txt");
    EXPECT_TRUE(fs::equivalent(unixPath, data / "readme.txt"));
    EXPECT_EQ(testing_support::readFile(unixPath), "hello");
}
