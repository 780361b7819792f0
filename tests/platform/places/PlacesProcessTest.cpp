/*
 * Checks how mapping, unmapping and restoring drive letters change the GTK bookmarks file and the
 * KDE places file, by running the programs and comparing the files' text. A Row holds the starting
 * text and the text expected after each step; start() plants the former and expectFiles() compares
 * the latter. Expected texts carry "@" until expanded() puts in the drives folder, which is known
 * only once a test has its TempEnvironment. Rows looped over in one test share that environment,
 * so each round must end with its mapping undone.
 */
#include "platform/programs/StandIns.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempEnvironment;
using testing_support::waitFor;
using testing_support::writeFile;

namespace {

using Text = std::optional<std::string>; // nullopt: the file does not exist

// Where "@" stands in a row, the drives folder of the run goes.
std::string expand(std::string text, const fs::path &drives)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, drives.string());
    return text;
}

// A bookmark line is an address, a space and a label. The label repeats the last part of folder(),
// so the two must change together.
const std::string ZLine = "file://@/Z: Z: 作業 フォルダ\n";
const std::string StaleLine = "file://@/X: X: old\n";
const std::string UserLines = "file:///home/me/Music Music\nfile:///srv\n";

// The closing tag is left out, so each row adds it itself; the malformed row is simply the one
// that does not.
const std::string XbelHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
                             "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/"
                             "desktop-bookmarks\">\n";
const std::string XbelHome = " <bookmark href=\"file:///home/me\">\n  <title>Home</title>\n"
                             " </bookmark>\n";
std::string xbelOurs(char letter, const std::string &target, const std::string &name)
{
    // The leading std::string makes each + append text, including the single char of the letter.
    // Target and name go in unescaped, so neither may hold characters special to XML.
    return std::string(" <bookmark href=\"file://") + target + "\"><title>" + name +
           "</title><info><metadata owner=\"http://freedesktop.org\"><bookmark:icon "
           "name=\"drive-harddisk\"/></metadata><metadata owner=\"http://www.kde.org\"><ID>"
           "org.sorvane.Sorvane/" +
           letter + "</ID></metadata></info></bookmark>\n";
}
const std::string XbelZ = xbelOurs('Z', "@/Z:", "Z: 作業 フォルダ");
// With no "@" this address stays fixed and does not follow the run's drives folder, yet the rows
// expect the entry to go.
const std::string XbelStale = xbelOurs('X', "/run/user/1000/sorvane/drives/X:", "X: old");

// A pair of starting files and what each is after mapping Z (or a restore that
// maps it) and after unmapping it again.
struct Row
{
    const char *name;
    // An empty string is an existing file of zero bytes, which differs from nullopt.
    Text gtk, kde;
    Text gtkMapped, kdeMapped;
    Text gtkUnmapped, kdeUnmapped;
};

// Tests pick Rows[2] and Rows[3] by position, so new rows belong at the end. Missing files are
// treated differently: mapping creates the bookmarks file, which stays behind empty after
// unmapping, while the KDE file is never created. In the last row mapping adds a newline between
// the old line and the new one but none at the end, so unmapping gives back the exact starting
// text.
const Row Rows[] = {
    {"missing files", {}, {}, ZLine, {}, "", {}},
    {"empty files", "", "", ZLine, "", "", ""},
    {"the user's own lines and entries", UserLines, XbelHead + XbelHome + "</xbel>\n",
     UserLines + ZLine, XbelHead + XbelHome + XbelZ + "</xbel>\n", UserLines,
     XbelHead + XbelHome + "</xbel>\n"},
    {"Sorvane's stale entries of an earlier login", StaleLine + UserLines,
     XbelHead + XbelStale + XbelHome + "</xbel>\n", UserLines + ZLine,
     XbelHead + XbelHome + XbelZ + "</xbel>\n", UserLines, XbelHead + XbelHome + "</xbel>\n"},
    {"malformed XML", UserLines, XbelHead + XbelHome, UserLines + ZLine, XbelHead + XbelHome,
     UserLines, XbelHead + XbelHome},
    {"no final newline", "file:///srv srv", XbelHead + XbelHome + "</xbel>",
     "file:///srv srv\n" + ZLine.substr(0, ZLine.size() - 1),
     XbelHead + XbelHome + XbelZ + "</xbel>", "file:///srv srv", XbelHead + XbelHome + "</xbel>"},
};

class PlacesProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder());
        fs::create_directories(scratch());
    }

    Finished subst(const std::vector<std::string> &arguments) const
    {
        return runProgram(platform::standInPath("subst"), arguments, scratch());
    }

    // Clears the config and data folders first, so a file left by the previous row cannot stand in
    // for one this row says is missing. Drive mappings are not undone here; the caller does that.
    void start(const Row &row) const
    {
        fs::remove_all(environment_.configFolder());
        fs::remove_all(environment_.dataFolder());
        put(environment_.gtkBookmarksPath(), expanded(row.gtk));
        put(environment_.kdePlacesPath(), expanded(row.kde));
    }

    void expectFiles(const Row &row, const Text &gtk, const Text &kde, const char *step) const
    {
        EXPECT_EQ(contents(environment_.gtkBookmarksPath()), expanded(gtk))
            << row.name << ": " << step;
        EXPECT_EQ(contents(environment_.kdePlacesPath()), expanded(kde))
            << row.name << ": " << step;
    }

    Text expanded(const Text &text) const
    {
        return text ? Text(expand(*text, environment_.drivesFolder())) : Text();
    }

    // Keeps a missing file apart from an empty one, so a file created by mistake fails the
    // comparison even with nothing in it.
    static Text contents(const fs::path &path)
    {
        return fs::exists(path) ? Text(readFile(path)) : Text();
    }

    static void put(const fs::path &path, const Text &text)
    {
        if (!text)
            return;
        fs::create_directories(path.parent_path());
        writeFile(path, *text);
    }

    fs::path folder() const { return environment_.root() / "作業 フォルダ"; }
    fs::path scratch() const { return environment_.root() / "scratch"; }

    TempEnvironment environment_;
};

} // namespace

TEST_F(PlacesProcess, MapAndUnmapChangeOnlySorvanesEntries)
{
    for (const Row &row : Rows) {
        start(row);
        Finished outcome = subst({"Z:", folder().string()});
        EXPECT_EQ(outcome.status, 0) << row.name << ": " << outcome.errors;
        expectFiles(row, row.gtkMapped, row.kdeMapped, "mapped");
        // The lower-case letter and switch must remove the entry made with "Z:".
        outcome = subst({"z:", "/d"});
        EXPECT_EQ(outcome.status, 0) << row.name << ": " << outcome.errors;
        expectFiles(row, row.gtkUnmapped, row.kdeUnmapped, "unmapped");
    }
}

// After a restore Sorvane's places are exactly the live mappings: the stale ones
// go, the slot whose folder is missing gets none.
TEST_F(PlacesProcess, ARestoreLeavesExactlyTheLiveMappings)
{
    // Slot 1 names a folder that is never created, so Y must get no place. The store is written
    // once, so it has to outlast start() and the unmapping in every round.
    environment_.writeStore("[Drive]\n0=Z\n1=Y\n[Folder]\n0=" + folder().string() +
                            "\n1=" + (environment_.root() / "gone").string() + "\n");
    for (const Row &row : Rows) {
        start(row);
        unsetenv("DISPLAY");
        const Finished outcome = runProgram(SORVBOOT, {}, scratch());
        EXPECT_EQ(outcome.status, 0) << row.name << ": " << outcome.errors;
        // The mapping commands outlive the restorer: wait for the last file it changes.
        EXPECT_TRUE(waitFor([&] {
            return contents(environment_.gtkBookmarksPath()) == expanded(row.gtkMapped) &&
                   contents(environment_.kdePlacesPath()) == expanded(row.kdeMapped);
        })) << row.name;
        // Repeats the comparison because a timed-out wait yields only false, while this prints the
        // differing texts.
        expectFiles(row, row.gtkMapped, row.kdeMapped, "restored");
        // Frees Z for the next row.
        EXPECT_EQ(subst({"Z:", "/D"}).status, 0) << row.name;
    }
}

TEST_F(PlacesProcess, ARestoreWithNothingToMapRemovesEveryStaleEntry)
{
    const Row &stale = Rows[3];
    start(stale);
    // No store is written, so there is nothing to map. The files are compared as soon as the
    // program ends, without waiting, so the removal must be finished by then.
    const Finished outcome = runProgram(SORVBOOT, {}, scratch());
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    expectFiles(stale, stale.gtkUnmapped, stale.kdeUnmapped, "restored nothing");
}

TEST_F(PlacesProcess, PlacesOffInTheStoreLeavesBothFilesAlone)
{
    const Row &user = Rows[2];
    start(user);
    environment_.writeStore("[Options]\nPlaces=0\n");
    EXPECT_EQ(subst({"Z:", folder().string()}).status, 0);
    // Shows that the mapping did happen, so the unchanged files are not merely the result of a
    // failed command.
    EXPECT_TRUE(fs::is_symlink(environment_.drivesFolder() / "Z:"));
    expectFiles(user, user.gtk, user.kde, "mapped with places off");
}

// The mapping matters more than its place: a bookmarks folder that cannot be
// written fails nothing, and the reason is reported.
TEST_F(PlacesProcess, APlacesFileThatCannotBeWrittenFailsNotTheMapping)
{
    fs::create_directories(environment_.configFolder());
    // A plain file holding this name keeps a folder from being created there.
    writeFile(environment_.configFolder() / "gtk-3.0", "a file where the folder should be");
    const Finished outcome = subst({"Z:", folder().string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(fs::is_symlink(environment_.drivesFolder() / "Z:"));
    EXPECT_NE(outcome.errors.find("cannot publish the drives as places"), std::string::npos)
        << outcome.errors;
}

// A folder named in another encoding (an old archive's "caf\xE9") leaves both
// files as their readers accept them: the name as the window shows it.
TEST_F(PlacesProcess, AFolderNamedInAnotherEncodingLeavesBothFilesValid)
{
    const Row &user = Rows[2];
    start(user);
    // The lone byte E9 is not valid UTF-8, so the label is expected to show U+FFFD in its place.
    // The address goes through "Z:" and never contains the folder's name.
    const fs::path latin1 = environment_.root() / "caf\xE9";
    fs::create_directories(latin1);
    const Finished outcome = subst({"Z:", latin1.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // Replacing the byte is not reported as an error.
    EXPECT_EQ(outcome.errors, "");
    const std::string ours = "Z: caf\uFFFD";
    EXPECT_EQ(contents(environment_.gtkBookmarksPath()),
              UserLines + expand("file://@/Z: " + ours + "\n", environment_.drivesFolder()));
    EXPECT_EQ(contents(environment_.kdePlacesPath()),
              XbelHead + XbelHome +
                  expand(xbelOurs('Z', "@/Z:", ours), environment_.drivesFolder()) + "</xbel>\n");
}

// A places file far larger than any a user keeps is not read; the mapping
// still succeeds and the reason is reported.
TEST_F(PlacesProcess, APlacesFileOver16MiBIsLeftAlone)
{
    const Row &user = Rows[2];
    start(user);
    // One byte past the limit: 16 << 20 is 16777216, so the file grows to 16777217 bytes, filled
    // up with zeros.
    fs::resize_file(environment_.kdePlacesPath(), (std::uintmax_t(16) << 20) + 1);
    const Finished outcome = subst({"Z:", folder().string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(fs::is_symlink(environment_.drivesFolder() / "Z:"));
    EXPECT_NE(outcome.errors.find("it is larger than 16 MiB"), std::string::npos) << outcome.errors;
    EXPECT_EQ(fs::file_size(environment_.kdePlacesPath()), (std::uintmax_t(16) << 20) + 1);
    // The bookmarks file still gets its line, so refusing one file must not stop the other.
    EXPECT_EQ(contents(environment_.gtkBookmarksPath()), expanded(user.gtkMapped));
}
