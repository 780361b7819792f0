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

struct HostileFolder
{
    const char *name;
    fs::path relative; // below the test's root
};

// A path of about 4,000 bytes, in parts short enough for any filesystem.
fs::path longPath()
{
    fs::path path = "long";
    for (int part = 0; part < 16; ++part)
        path /= std::string(248, char('a' + part));
    return path;
}

const HostileFolder Folders[] = {
    {"a newline", "new\nline"},       {"double quotes", "say \"cheese\""},
    {"backslashes", "back\\slash\\"}, {"a backslash before a quote", "tricky\\\" end"},
    {"a leading dash", "-h"},         {"a leading dash and a blank", "--D /D"},
    {"4,000 bytes", longPath()},      {"invalid UTF-8", "\xff\xfe\xc0\xaf-\x80"},
};

} // namespace

// Whatever the folder is called, the store keeps it exactly or refuses it
// whole, and the mapping command maps exactly that folder and creates nothing
// else anywhere.
TEST(HostileFolder, IsStoredExactlyOrRefusedAndMapsExactlyThatFolder)
{
    for (const HostileFolder &hostile : Folders) {
        SCOPED_TRACE(hostile.name);
        TempEnvironment environment;
        const fs::path folder = environment.root() / "in" / hostile.relative;
        fs::create_directories(folder);
        fs::create_directories(environment.drivesFolder());
        environment.writeStore("[Drive]\n0=Z\n");
        const std::string before = environment.readStore();

        // A line break would inject lines into the store: that alone is refused.
        const bool refusable = hostile.relative.string().find('\n') != std::string::npos;
        EXPECT_EQ(SetIniValue(FolderSection, "0", folder.string()) == 0, refusable);
        if (refusable)
            EXPECT_EQ(environment.readStore(), before);
        else
            EXPECT_EQ(GetIniValue(FolderSection, "0"), folder.string());

        RecordedStarts starts;
        MapFolder("Z", folder.string());
        ASSERT_EQ(starts.lines().size(), 1u);
        std::set<fs::path> expected = testing_support::tree(environment.root());
        const testing_support::Finished finished =
            hostile::runLine(starts.lines()[0], environment.root());
        EXPECT_EQ(finished.status, 0) << finished.errors;
        const fs::path link = environment.drivesFolder() / "Z:";
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), folder);
        expected.insert(link);
        EXPECT_EQ(testing_support::tree(environment.root()), expected);
    }
}
