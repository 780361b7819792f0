#include "platform/AbsolutePath.h"
#include "platform/DriveLinks.h"
#include "platform/PlatformError.h"

#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;

// A path already in its form comes back as it is; any other is made absolute
// and normal, without a trailing separator.
TEST(AbsolutePathForm, IsTheNormalAbsolutePathWithoutATrailingSeparator)
{
    const std::string here = fs::current_path().string();
    const std::pair<const char *, std::string> cases[] = {
        {"/", "/"},
        {"/srv/a b/Z:", "/srv/a b/Z:"},
        {"/srv/.hidden/b..", "/srv/.hidden/b.."},
        {"/srv/a/", "/srv/a"},
        {"/srv//a", "/srv/a"},
        {"/srv/./a", "/srv/a"},
        {"/srv/a/.", "/srv/a"},
        {"/srv/b/../a", "/srv/a"},
        {"/..", "/"},
        {"a/b", here + "/a/b"},
        {".", here},
    };
    for (const auto &[path, form] : cases)
        EXPECT_EQ(platform::absolutePathForm(path), form) << path;
}

// The letters are those of the links named like a drive, whatever they lead
// to; a file, a folder or a lower-case name is no mapping.
TEST(DriveLetters, AreTheLettersOfTheDriveLinks)
{
    const TempEnvironment environment;
    const fs::path drives = environment.root() / "drives";
    EXPECT_EQ(platform::driveLetters(drives), "") << "a missing folder holds no mapping";
    fs::create_directories(drives / "D:");
    std::ofstream(drives / "F:") << "a file";
    fs::create_directory_symlink(environment.root(), drives / "Z:");
    fs::create_directory_symlink(environment.root() / "gone", drives / "B:");
    fs::create_directory_symlink(environment.root(), drives / "c:");
    fs::create_directory_symlink(environment.root(), drives / "AB:");
    EXPECT_EQ(platform::driveLetters(drives), "BZ");
    std::string linked;
    for (const platform::DriveLink &link : platform::driveLinks(drives))
        linked += link.letter;
    EXPECT_EQ(linked, "BZ");
    std::ofstream(environment.root() / "file") << "no folder";
    EXPECT_THROW(platform::driveLetters(environment.root() / "file"), platform::Error);
}
