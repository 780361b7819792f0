/*
 * Checks, row by row, what publishing, withdrawing and reconciling drive letters does to the
 * dosdevices folder of one Wine prefix. SetUp makes two mapped drives, diverts the reports into a
 * list, lays the prefix out as the row says and then takes a snapshot of the scene. Each test
 * calls the functions under test and compares the dosdevices entries with the row's expectation
 * and the rest of the scene with the snapshot. TearDown undoes the reporter and the write
 * protection, so that the temporary folder can be deleted afterwards.
 */
#include "platform/Report.h"
#include "platform/wine/WineLetters.h"

#include "tests/support/TempEnvironment.h"
#include "tests/wine/PrefixFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::wine::LetterState;
using testing_support::freshEntries;
using testing_support::Listing;

namespace {

// How a row's prefix is laid out beyond its dosdevices entries.
enum class Shape {
    Plain,           // a prefix folder holding dosdevices
    ReachedByLink,   // the prefix path is a link to the prefix folder
    Unwritable,      // dosdevices refuses new entries
    OtherUsers,      // dosdevices belongs to another user
    Missing,         // no prefix folder at all
    NoDosDevices,    // a prefix folder without dosdevices
    LinkedDosDevices // dosdevices is a link to a folder elsewhere
};

// Each listing writes "<drives>" for the drives folder. The scene: Y: and Z: are
// mapped in the drives folder; a map makes Y:'s links, an unmap then removes Y:,
// a restore finds Y: and Z: live.
struct Row
{
    // Serves as the prefix's folder name and as the test's name suffix, so it must be unique and
    // hold only letters, digits and underscores.
    const char *name;
    Shape shape;
    Listing before;
    // The three expectations each start from `before`, not from one another. They are nullopt
    // where no listing is expected: dosdevices is absent or is itself a link.
    std::optional<Listing> afterMap;
    std::optional<Listing> afterUnmap;
    std::optional<Listing> afterRestore;
    const char *stateOfY; // "there", "held", "missing" or the reason it is skipped
    // Matched as a part of the collected reports, so a row may give just the telling words; ""
    // demands that nothing at all is reported.
    const char *reported; // what the map reports about the prefix, "" for nothing
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in failure messages
// instead of a dump of its bytes.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

// Takes `entries` by value, so that the shared Fresh stays as it is: with(Fresh, OursY) is a new
// listing, Fresh plus y:.
Listing with(Listing entries, const Listing &more)
{
    entries.insert(more.begin(), more.end());
    return entries;
}

// Fresh and OursY must stand above Rows: objects in one source file are initialized in order of
// definition, and the rows copy both.
const Listing Fresh = freshEntries();
const Listing OursY = {{"y:", "<drives>/Y:"}};

// An entry counts as Sorvane's own only when its target is exactly the drives folder's path for
// that letter: "<drives>/Y:/" with its trailing slash is held and survives an unmap. "Y:" and
// "y::" hold the letter too. In the stale_sorvane_link row a map leaves x: alone, while a restore
// removes it, since X: is not among the live letters, and adds y:.
const Row Rows[] = {
    {"fresh", Shape::Plain, Fresh, with(Fresh, OursY), Fresh, with(Fresh, OursY), "there", ""},
    {"letter_in_use", Shape::Plain, with(Fresh, {{"y:", "/media/cdrom"}}),
     with(Fresh, {{"y:", "/media/cdrom"}}), with(Fresh, {{"y:", "/media/cdrom"}}),
     with(Fresh, {{"y:", "/media/cdrom"}}), "held", "Y: is held in the Wine prefix"},
    {"stale_sorvane_link", Shape::Plain, with(Fresh, {{"x:", "<drives>/X:"}}),
     with(Fresh, {{"x:", "<drives>/X:"}, {"y:", "<drives>/Y:"}}),
     with(Fresh, {{"x:", "<drives>/X:"}}), with(Fresh, OursY), "there", ""},
    {"ours_already", Shape::Plain, with(Fresh, OursY), with(Fresh, OursY), Fresh,
     with(Fresh, OursY), "there", ""},
    {"link_into_another_drives_folder", Shape::Plain,
     with(Fresh, {{"y:", "/run/user/1000/sorvane/drives/Y:"}}),
     with(Fresh, {{"y:", "/run/user/1000/sorvane/drives/Y:"}}),
     with(Fresh, {{"y:", "/run/user/1000/sorvane/drives/Y:"}}),
     with(Fresh, {{"y:", "/run/user/1000/sorvane/drives/Y:"}}), "held", "Y: is held"},
    {"our_target_written_another_way", Shape::Plain, with(Fresh, {{"y:", "<drives>/Y:/"}}),
     with(Fresh, {{"y:", "<drives>/Y:/"}}), with(Fresh, {{"y:", "<drives>/Y:/"}}),
     with(Fresh, {{"y:", "<drives>/Y:/"}}), "held", "Y: is held"},
    {"upper_case_entry", Shape::Plain, with(Fresh, {{"Y:", "/srv"}}), with(Fresh, {{"Y:", "/srv"}}),
     with(Fresh, {{"Y:", "/srv"}}), with(Fresh, {{"Y:", "/srv"}}), "held", "Y: is held"},
    {"device_entry", Shape::Plain, with(Fresh, {{"y::", "/dev/sr0"}}),
     with(Fresh, {{"y::", "/dev/sr0"}}), with(Fresh, {{"y::", "/dev/sr0"}}),
     with(Fresh, {{"y::", "/dev/sr0"}}), "held", "Y: is held"},
    {"prefix_reached_by_link", Shape::ReachedByLink, Fresh, with(Fresh, OursY), Fresh,
     with(Fresh, OursY), "there", ""},
    {"unwritable", Shape::Unwritable, Fresh, Fresh, Fresh, Fresh, "missing", ": not writable"},
    {"other_users", Shape::OtherUsers, Fresh, Fresh, Fresh, Fresh,
     "its dosdevices belongs to another user", "its dosdevices belongs to another user"},
    {"half_created_without_c",
     Shape::Plain,
     {{"z:", "/"}},
     Listing{{"z:", "/"}},
     Listing{{"z:", "/"}},
     Listing{{"z:", "/"}},
     "half created: its dosdevices has no c:",
     "half created: its dosdevices has no c:"},
    {"missing",
     Shape::Missing,
     {},
     std::nullopt,
     std::nullopt,
     std::nullopt,
     "missing",
     ": missing"},
    {"no_dosdevices",
     Shape::NoDosDevices,
     {},
     std::nullopt,
     std::nullopt,
     std::nullopt,
     "half created: it has no dosdevices folder",
     "half created: it has no dosdevices folder"},
    {"linked_dosdevices", Shape::LinkedDosDevices, Fresh, std::nullopt, std::nullopt, std::nullopt,
     "dosdevices is a symbolic link", "dosdevices is a symbolic link"},
};

class WinePrefixTable : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        fs::create_directories(drives());
        for (const char *letter : {"Y", "Z"}) {
            fs::create_directories(root() / "data" / letter);
            fs::create_symlink(root() / "data" / letter, drives() / (std::string(letter) + ":"));
        }
        // The callback captures this fixture, so TearDown has to put the old reporter back before
        // reports_ is destroyed.
        oldReporter_ = platform::setReporter(
            [this](std::string_view message) { reports_.emplace_back(message); });
        build();
        // Taken after build(), so that the layout itself belongs to the baseline and only what the
        // tested calls do can differ from it.
        before_ = testing_support::snapshot(root(), dosdevicesFolder());
    }

    void TearDown() override
    {
        platform::setReporter(std::move(oldReporter_));
        // The immutable attribute goes first, because it also blocks a change of permissions. Both
        // must be undone before environment_ is destroyed, or the folder's entries could not be
        // deleted.
        if (immutable_)
            setImmutable(false);
        if (GetParam().shape == Shape::Unwritable)
            fs::permissions(dosdevicesFolder(), fs::perms::owner_all);
    }

    const fs::path &root() const { return environment_.root(); }
    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path prefix() const { return root() / "prefixes" / GetParam().name; }
    // Built on folder_, not prefix(): for ReachedByLink this names the real folder, while the code
    // under test is still given the link.
    fs::path dosdevicesFolder() const { return folder_ / "dosdevices"; }
    std::vector<fs::path> prefixes() const { return {prefix()}; }

    // Puts the real drives folder in place of the 8 characters of "<drives>", so "<drives>/Y:"
    // becomes the drives path followed by "/Y:". Other targets and nullopt pass through unchanged.
    std::optional<Listing> withDrives(std::optional<Listing> entries) const
    {
        if (entries)
            for (auto &[name, target] : *entries)
                if (target.starts_with("<drives>"))
                    target = drives().string() + target.substr(8);
        return entries;
    }

    // Stands in for the unmap of the drive itself. The entry "drives/Y:" leaves the baseline as
    // well, so that expectListing does not take the test's own removal for a stray change.
    void unmapInDrivesFolder(const char *link)
    {
        fs::remove(drives() / link);
        before_.erase(fs::path("drives") / link);
    }

    // The row's dosdevices now, and proof that nothing else below the scene changed.
    void expectListing(const std::optional<Listing> &expected) const
    {
        EXPECT_EQ(testing_support::listing(dosdevicesFolder()), withDrives(expected));
        EXPECT_EQ(testing_support::snapshot(root(), dosdevicesFolder()), before_)
            << "something outside the prefix's dosdevices changed";
    }

    // One line for each report, in order of arrival; empty exactly when nothing was reported.
    std::string reported() const
    {
        std::string text;
        for (const std::string &report : reports_)
            text += report + "\n";
        return text;
    }

private:
    void build()
    {
        const Row &row = GetParam();
        folder_ = prefix();
        Listing entries = row.before;
        for (auto &[name, target] : entries)
            if (target.starts_with("<drives>"))
                target = drives().string() + target.substr(8);
        // The cases that return are complete; those that break have an ordinary prefix and may
        // still get their dosdevices locked or given away below.
        switch (row.shape) {
        case Shape::Missing:
            fs::create_directories(prefix().parent_path());
            return;
        case Shape::NoDosDevices:
            testing_support::makePrefix(prefix(), entries);
            fs::remove_all(dosdevicesFolder());
            return;
        case Shape::LinkedDosDevices:
            testing_support::makePrefix(prefix(), {});
            // fs::remove deletes a folder only when it is empty, which is why the prefix was made
            // without entries; the row's entries go to the link's target instead.
            fs::remove(dosdevicesFolder());
            testing_support::makeEntries(root() / "elsewhere" / "dosdevices", entries);
            fs::create_directory_symlink(root() / "elsewhere" / "dosdevices", dosdevicesFolder());
            return;
        case Shape::ReachedByLink:
            // Set before anything is made, because dosdevicesFolder() depends on it.
            folder_ = root() / "real" / row.name;
            testing_support::makePrefix(folder_, entries);
            fs::create_directories(prefix().parent_path());
            fs::create_directory_symlink(folder_, prefix());
            return;
        case Shape::Plain:
        case Shape::Unwritable:
        case Shape::OtherUsers:
            testing_support::makePrefix(prefix(), entries);
            break;
        }
        // Locked only now that the entries are in place, since none could be added afterwards.
        if (row.shape == Shape::Unwritable)
            makeUnwritable();
        if (row.shape == Shape::OtherUsers)
            giveAway();
    }

    // Permission bits do not stop root, so root gets the immutable attribute.
    void makeUnwritable()
    {
        if (geteuid() != 0) {
            fs::permissions(dosdevicesFolder(), fs::perms::owner_read | fs::perms::owner_exec);
            return;
        }
        // GTEST_SKIP returns from this function only: SetUp runs on to its end, then the test body
        // is left out and TearDown still runs.
        if (!setImmutable(true))
            GTEST_SKIP() << "running as root, where permission bits do not stop writes, and "
                            "the immutable attribute cannot be set here: "
                         << std::strerror(errno);
        immutable_ = true;
    }

    bool setImmutable(bool on)
    {
        const int fd = open(dosdevicesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The present flags are read first and one bit is changed, so that the folder's other
        // attributes survive.
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // close may overwrite errno, and the skip message in makeUnwritable prints the reason from
        // it.
        const int error = errno;
        close(fd);
        errno = error;
        return done;
    }

    void giveAway()
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can give a folder to another user";
        // Changes the owner of the folder alone, not of its entries, and comes after they were
        // made.
        ASSERT_EQ(chown(dosdevicesFolder().c_str(), 65534, 65534), 0) << std::strerror(errno);
    }

    testing_support::TempEnvironment environment_;
    // What setReporter returned in SetUp, kept to be handed back in TearDown.
    platform::Reporter oldReporter_;
    std::vector<std::string> reports_;
    std::map<std::string, std::string> before_;
    // The folder that really holds dosdevices; it differs from prefix() only for ReachedByLink.
    fs::path folder_;
    bool immutable_ = false;
};

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

} // namespace

TEST_P(WinePrefixTable, Map)
{
    platform::wine::publishLetter(prefixes(), drives(), 'Y');
    expectListing(GetParam().afterMap);
    // The empty case needs its own exact check, because a search for "" succeeds in any text.
    const std::string expected = GetParam().reported;
    if (expected.empty())
        EXPECT_EQ(reported(), "");
    else
        EXPECT_NE(reported().find(expected), std::string::npos) << reported();
}

TEST_P(WinePrefixTable, MapThenUnmap)
{
    platform::wine::publishLetter(prefixes(), drives(), 'Y');
    // Y: leaves the drives folder before the letter is withdrawn, so withdrawLetter has to
    // recognise a y: link whose target is already gone.
    unmapInDrivesFolder("Y:");
    platform::wine::withdrawLetter(prefixes(), drives(), 'Y');
    expectListing(GetParam().afterUnmap);
}

TEST_P(WinePrefixTable, Restore)
{
    // Nothing is published first: the restore meets the row's entries just as build() left them,
    // with Y and Z given as the live letters.
    platform::wine::reconcileLetters(prefixes(), drives(), "YZ");
    expectListing(GetParam().afterRestore);
}

TEST_P(WinePrefixTable, StateAfterMap)
{
    platform::wine::publishLetter(prefixes(), drives(), 'Y');
    const auto states = platform::wine::letterStates(prefixes(), drives(), 'Y');
    // An assertion, not an expectation, because the lines below index the first element.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].prefix, prefix());
    // A prefix yields either a letter state or a problem text; the row's stateOfY is looked for in
    // whichever is there.
    const std::string shown =
        states[0].state ? std::string(letterStateName(*states[0].state)) : states[0].problem;
    EXPECT_NE(shown.find(GetParam().stateOfY), std::string::npos) << shown;
    // The listing must still be the one a map leaves, which shows that asking for the states
    // changed nothing.
    expectListing(GetParam().afterMap);
}

// Runs each of the four tests once for each row, with names such as
// Prefixes/WinePrefixTable.Map/fresh.
INSTANTIATE_TEST_SUITE_P(Prefixes, WinePrefixTable, ::testing::ValuesIn(Rows), rowName);
