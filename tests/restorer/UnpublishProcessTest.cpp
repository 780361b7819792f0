/*
 * Runs the restorer as a separate program with --unpublish and compares what it leaves in the GTK
 * bookmarks, the KDE places and the dosdevices folders of Wine prefixes. The fixture lays out a
 * home, a scratch folder and a drives folder inside a temporary environment, and HOME points into
 * it for the length of a test. Each test first writes the prefixes, the store and whatever places
 * files it needs, then starts the program, then reads the files back. Expected results are built
 * from the same strings as the input, so an entry that should stay must stay byte for byte.
 */
#include "tests/support/PrefixFolders.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::Listing;
using testing_support::listing;
using testing_support::makePrefix;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScopedVariable;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// One bookmark with a label and one without, so both line forms have to survive an unpublish.
const std::string UserBookmarks = "file:///home/me/Music Music\nfile:///srv\n";
const std::string XbelHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
                             "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                             "desktop-bookmarks\">\n";
// Carries no metadata, unlike the entries from xbelOurs, and so must stay.
const std::string XbelHome = " <bookmark href=\"file:///home/me\">\n  <title>Home</title>\n"
                             " </bookmark>\n";
const std::string XbelTail = "</xbel>\n";

std::string xbelOurs(char letter, const std::string &target)
{
    return std::string(" <bookmark href=\"file://") + target + "\"><title>" + letter +
           ": 作業</title><info><metadata owner=\"http://www.kde.org\"><ID>org.sorvane.Sorvane/" +
           letter + "</ID></metadata></info></bookmark>\n";
}

// A session's worth of Sorvane's places and letters, mixed with the user's own
// entries that look alike, and a drives folder that still holds its links.
class UnpublishProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(scratch());
        fs::create_directories(home());
        fs::create_directories(environment_.root() / "作業");
        // The link below cannot be created before its parent folder exists, so this order matters.
        fs::create_directories(drives());
        fs::create_directory_symlink(environment_.root() / "作業", drives() / "Y:");
    }

    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path home() const { return environment_.root() / "home"; }
    fs::path scratch() const { return environment_.root() / "scratch"; }
    // Gives the path of a letter's link without a trailing slash, the exact text a dosdevices link
    // of ours has as its target. The letter becomes a string first because adding ":" to a bare
    // char would be pointer arithmetic.
    std::string ours(char letter) const
    {
        return (drives() / (std::string(1, letter) + ":")).string();
    }

    Finished unpublish() const { return sorvboot({"--unpublish"}); }

    // The restorer with no display, as at a login without a desktop.
    Finished sorvboot(const std::vector<std::string> &arguments) const
    {
        // Both variables are removed from the test process itself and are not put back afterwards.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return runProgram(SORVBOOT, arguments, scratch());
    }

    // Has to stay the first member: members are initialised in the order they are declared, and
    // the initialiser of home_ calls home(), which already reads environment_.root().
    TempEnvironment environment_;
    ScopedVariable home_{"HOME", home().string()};
    ScopedVariable winePrefix_{"WINEPREFIX", std::nullopt};
};

TEST_F(UnpublishProcess, RemovesSorvanesPlacesAndLettersAndNothingElse)
{
    const fs::path configured = environment_.root() / "games";
    const fs::path found = home() / ".wine"; // switched off in the store, still found
    // Each entry misses being ours by one detail. The target of x: lies in another drives folder,
    // w: has an extra slash at the end of its target, and V: has the right target under an
    // upper-case name, while ours are lower case.
    const Listing userEntries = {{"c:", "../drive_c"},
                                 {"z:", "/"},
                                 {"x:", "/elsewhere/drives/X:"},
                                 {"w:", ours('W') + "/"},
                                 {"V:", ours('V')}};
    Listing withOurs = userEntries;
    withOurs["y:"] = ours('Y');
    withOurs["u:"] = ours('U'); // a letter of an earlier session, whose link went
    makePrefix(configured, withOurs);
    makePrefix(found, withOurs);
    // Only the first prefix is named in the store; the one under home has to be found without it.
    environment_.writeStore("[Drive]\n0=Y\n[Folder]\n0=" + (environment_.root() / "作業").string() +
                            "\n[Options]\nWinePrefixes=" + configured.string() + "\n");
    fs::create_directories(environment_.gtkBookmarksPath().parent_path());
    fs::create_directories(environment_.kdePlacesPath().parent_path());
    // Has the letter and label of our own Y entry but points into another drives folder, so a
    // match on the label alone would wrongly remove it.
    const std::string otherDrives = "file:///elsewhere/drives/Y: Y: 作業\n";
    writeFile(environment_.gtkBookmarksPath(), "file://" + ours('Y') + " Y: 作業\n" +
                                                   UserBookmarks + otherDrives + "file://" +
                                                   ours('U') + " U: old\n");
    // The U entry points to a drives folder that is not this run's and is still expected to go, so
    // in this file an entry counts as ours by its ID and not by its href.
    writeFile(environment_.kdePlacesPath(), XbelHead + xbelOurs('Y', ours('Y')) + XbelHome +
                                                xbelOurs('U', "/run/user/1000/sorvane/drives/U:") +
                                                XbelTail);

    const Finished finished = unpublish();

    EXPECT_EQ(finished.status, 0) << finished.errors;
    EXPECT_EQ(finished.errors, "");
    EXPECT_EQ(readFile(environment_.gtkBookmarksPath()), UserBookmarks + otherDrives);
    EXPECT_EQ(readFile(environment_.kdePlacesPath()), XbelHead + XbelHome + XbelTail);
    EXPECT_EQ(listing(configured / "dosdevices"), userEntries);
    EXPECT_EQ(listing(found / "dosdevices"), userEntries);
    EXPECT_TRUE(fs::is_symlink(drives() / "Y:")) << "the drives themselves are not places";
}

// One prefix failing must not stop the others: the status becomes 1 and the error names the
// missing folder, yet the prefix under home still loses its y: link. Neither places file exists
// beforehand, and an unpublish with nothing to remove must not create one.
TEST_F(UnpublishProcess, CreatesNoPlacesFileAndStillServesTheRestWhenAPrefixFails)
{
    const fs::path served = home() / ".wine";
    makePrefix(served, {{"c:", "../drive_c"}, {"y:", ours('Y')}});
    const fs::path missing = environment_.root() / "gone";
    environment_.writeStore("[Options]\nWinePrefixes=" + missing.string() + "\n");

    const Finished finished = unpublish();

    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.errors.find(missing.string()), std::string::npos) << finished.errors;
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(listing(served / "dosdevices"), (Listing{{"c:", "../drive_c"}}));
    EXPECT_FALSE(fs::exists(environment_.gtkBookmarksPath()));
    EXPECT_FALSE(fs::exists(environment_.kdePlacesPath()));
}

// The login report tells what the login did, not what is published now, so the
// unpublish leaves it; and since every restore publishes the places anew, the
// next login brings back what the unpublish took.
TEST_F(UnpublishProcess, LeavesTheLoginReportAndTheNextRestorePublishesAgain)
{
    // Takes away the link SetUp made, so the first restore starts from an empty drives folder.
    fs::remove(drives() / "Y:");
    const fs::path prefix = home() / ".wine";
    const Listing fresh = {{"c:", "../drive_c"}, {"z:", "/"}};
    makePrefix(prefix, fresh);
    environment_.writeStore("[Drive]\n0=Y\n[Folder]\n0=" + (environment_.root() / "作業").string() +
                            "\n[Options]\nWinePrefixes=auto\n");
    fs::create_directories(environment_.gtkBookmarksPath().parent_path());
    writeFile(environment_.gtkBookmarksPath(), UserBookmarks);
    const fs::path report = environment_.root() / "last-restore";

    // Asserted rather than expected, as are the checks up to the unpublish: if the first restore
    // published nothing, the later comparisons would pass without proving anything.
    ASSERT_EQ(sorvboot({}).status, 0);
    const std::string published = readFile(environment_.gtkBookmarksPath());
    ASSERT_NE(published, UserBookmarks);
    Listing withOurs = fresh;
    withOurs["y:"] = ours('Y');
    ASSERT_EQ(listing(prefix / "dosdevices"), withOurs);
    const std::string reportBefore = readFile(report);
    const Finished lastBefore = sorvboot({"--last"});
    ASSERT_EQ(lastBefore.status, 0) << lastBefore.errors;

    const Finished finished = unpublish();

    EXPECT_EQ(finished.status, 0) << finished.errors;
    EXPECT_EQ(readFile(environment_.gtkBookmarksPath()), UserBookmarks);
    EXPECT_EQ(listing(prefix / "dosdevices"), fresh);
    EXPECT_EQ(readFile(report), reportBefore);
    EXPECT_EQ(sorvboot({"--last"}).output, lastBefore.output);

    // Works from the store alone, since the unpublish took the links and bookmarks, and has to
    // arrive at the same bytes as the first restore.
    const Finished restore = sorvboot({});

    EXPECT_EQ(restore.status, 0) << restore.errors;
    EXPECT_EQ(readFile(environment_.gtkBookmarksPath()), published);
    EXPECT_EQ(listing(prefix / "dosdevices"), withOurs);
}

} // namespace
