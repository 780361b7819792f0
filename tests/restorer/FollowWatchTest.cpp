/*
 * Builds a small tree of folders, links and a file in a scratch folder and checks, path by path,
 * which existing folder Follow::NearestExistingFolder gives for it.
 */
#include "restorer/FollowWatch.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;

// Where the next step of the way to a missing folder will appear, links
// followed as a lookup follows them.
TEST(NearestExistingFolder, IsTheDeepestFolderOnTheWayThere)
{
    const TempEnvironment environment;
    const fs::path root = environment.root();
    fs::create_directories(root / "disk" / "here");
    fs::create_directories(root / "target");
    std::ofstream(root / "file") << "x";
    fs::create_directory_symlink(root / "target", root / "link");
    // A relative target is read from the folder that holds the link, so this one also leads to
    // root / "target".
    fs::create_directory_symlink("target", root / "relative");
    // Neither nowhere nor deeper exists, so the way through this link stops at root, where nowhere
    // would have to appear.
    fs::create_directory_symlink(root / "nowhere" / "deeper", root / "dangling");
    // Following this link never ends in a folder; the expected answer is root, which holds the
    // link.
    fs::create_directory_symlink(root / "loop", root / "loop");
    struct Case
    {
        const char *name;
        fs::path folder;
        fs::path nearest;
    };
    const Case cases[] = {
        {"there", root / "disk" / "here", root / "disk" / "here"},
        {"one missing", root / "disk" / "later", root / "disk"},
        {"several missing", root / "a" / "b" / "c", root},
        {"a file in the way", root / "file" / "x", root},
        {"through a link", root / "link" / "x" / "y", root / "target"},
        {"through a relative link", root / "relative" / "x", root / "target"},
        {"a link whose target is missing", root / "dangling" / "x", root},
        {"a link to itself", root / "loop" / "x", root},
        {"dots made normal", root / "disk" / ".." / "disk" / "later", root / "disk"},
        {"everything missing under the root", "/sorvane-nowhere/x", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Follow::NearestExistingFolder(c.folder), c.nearest) << c.name;
}
