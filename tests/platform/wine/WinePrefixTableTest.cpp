/*
 * Runs a table of prefix layouts through mapping, unmapping and restoring drive letters, and
 * compares the links in dosdevices after each course. SetUp builds the scene below a temporary
 * root, puts the row's prefix into its shape and takes a snapshot of the rest. The tests then
 * change the drives folder, call publish() to reconcile the prefix, and check the listing against
 * the row and everything else against the snapshot. The snapshot must be kept in step with the
 * changes the tests make themselves. Rows that need another owner or an immutable folder are
 * skipped where the system cannot provide them.
 */
#include "platform/Report.h"
#include "platform/wine/WineLetters.h"

#include "tests/support/PrefixFolders.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/ThrowawayUser.h"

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
    Plain,            // a prefix folder holding dosdevices
    ReachedByLink,    // the prefix path is a link to the prefix folder
    Unwritable,       // dosdevices refuses new entries
    OtherUsers,       // dosdevices belongs to another user
    OtherUsersPrefix, // the prefix folder belongs to another user
    OpenDosDevices,   // anyone may add and remove entries of dosdevices (mode 0777)
    GroupsDosDevices, // the group may add and remove entries of dosdevices (mode 0775)
    OpenPrefix,       // anyone may replace dosdevices in the prefix folder (mode 0777)
    Missing,          // no prefix folder at all
    NoDosDevices,     // a prefix folder without dosdevices
    LinkedDosDevices  // dosdevices is a link to a folder elsewhere
};

// Each listing writes "<drives>" for the drives folder. The scene: Z: is mapped
// in the drives folder. A map adds Y: there, an unmap then removes it again, and a
// restore finds Z: alone, as at a login after the links of an earlier session;
// each time, the prefix is then brought up to date.
struct Row
{
    // Serves as the test name and as the folder name below prefixes, so it must be unique and fit
    // both.
    const char *name;
    Shape shape;
    // Maps an entry's name to its link text. The placeholder is needed because the temporary
    // drives folder is known only once a test runs.
    Listing before;
    // Nullopt means there is no listing to compare, because dosdevices is absent or is itself a
    // link.
    std::optional<Listing> afterMap;
    std::optional<Listing> afterUnmap;
    std::optional<Listing> afterRestore;
    const char *stateOfY; // "there", "held", "missing" or the reason it is skipped
    const char *reported; // what the map reports about the prefix, "" for nothing
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

// Map insertion keeps a key that is already there, so an entry in more adds to the listing but
// does not replace one of the same name.
Listing with(Listing entries, const Listing &more)
{
    entries.insert(more.begin(), more.end());
    return entries;
}

// Rows is built from these two at start-up. Objects in one source file are initialized in the
// order they are defined, so they must stay above it.
const Listing Fresh = freshEntries();
const Listing OursY = {{"y:", "<drives>/Y:"}};

// A row whose prefix keeps what it has through everything.
Row unchanged(const char *name, Shape shape, const Listing &before, const char *stateOfY,
              const char *reported)
{
    std::optional<Listing> after = before;
    // These shapes have no real dosdevices folder, so the listing is expected to be nullopt even
    // where before has entries, as in linked_dosdevices.
    if (shape == Shape::Missing || shape == Shape::NoDosDevices || shape == Shape::LinkedDosDevices)
        after = std::nullopt;
    return {name, shape, before, after, after, after, stateOfY, reported};
}

// An entry counts as ours only if its text is exactly the drives folder plus the letter:
// <drives>/Y: is removed on unmap, while <drives>/Y:/ is left alone and holds the letter. An entry
// named Y: or y:: holds it too. A link of ours whose letter is not mapped goes away, as x: does in
// stale_sorvane_link. In without_z the mapped Z: finds its letter free, so z: is added next to y:
// and stays after the unmap.
const Row Rows[] = {
    {"fresh", Shape::Plain, Fresh, with(Fresh, OursY), Fresh, Fresh, "there", ""},
    {"without_z",
     Shape::Plain,
     {{"c:", "../drive_c"}},
     Listing{{"c:", "../drive_c"}, {"y:", "<drives>/Y:"}, {"z:", "<drives>/Z:"}},
     Listing{{"c:", "../drive_c"}, {"z:", "<drives>/Z:"}},
     Listing{{"c:", "../drive_c"}, {"z:", "<drives>/Z:"}},
     "there",
     ""},
    unchanged("letter_in_use", Shape::Plain, with(Fresh, {{"y:", "/media/cdrom"}}), "held", ""),
    {"stale_sorvane_link", Shape::Plain, with(Fresh, {{"x:", "<drives>/X:"}}), with(Fresh, OursY),
     Fresh, Fresh, "there", ""},
    {"ours_already", Shape::Plain, with(Fresh, OursY), with(Fresh, OursY), Fresh, Fresh, "there",
     ""},
    unchanged("link_into_another_drives_folder", Shape::Plain,
              with(Fresh, {{"y:", "/run/user/1000/sorvane/drives/Y:"}}), "held", ""),
    unchanged("our_target_written_another_way", Shape::Plain, with(Fresh, {{"y:", "<drives>/Y:/"}}),
              "held", ""),
    unchanged("upper_case_entry", Shape::Plain, with(Fresh, {{"Y:", "/srv"}}), "held", ""),
    unchanged("device_entry", Shape::Plain, with(Fresh, {{"y::", "/dev/sr0"}}), "held", ""),
    {"prefix_reached_by_link", Shape::ReachedByLink, Fresh, with(Fresh, OursY), Fresh, Fresh,
     "there", ""},
    unchanged("unwritable", Shape::Unwritable, Fresh, "missing", ": not writable"),
    unchanged("other_users", Shape::OtherUsers, Fresh, "its dosdevices belongs to another user",
              ": its dosdevices belongs to another user"),
    unchanged("prefix_of_another_user", Shape::OtherUsersPrefix, Fresh,
              "the prefix belongs to another user", ": the prefix belongs to another user"),
    unchanged("dosdevices_open_to_all", Shape::OpenDosDevices, Fresh,
              "its dosdevices is writable by other users",
              ": its dosdevices is writable by other users"),
    unchanged("dosdevices_open_to_the_group", Shape::GroupsDosDevices, Fresh,
              "its dosdevices is writable by other users",
              ": its dosdevices is writable by other users"),
    unchanged("prefix_open_to_all", Shape::OpenPrefix, Fresh,
              "the prefix is writable by other users", ": the prefix is writable by other users"),
    unchanged("half_created_without_c", Shape::Plain, {{"z:", "/"}},
              "half created: its dosdevices has no c:", ": half created: its dosdevices has no c:"),
    unchanged("missing", Shape::Missing, {}, "missing", ": missing"),
    unchanged("no_dosdevices", Shape::NoDosDevices, {}, "half created: it has no dosdevices folder",
              ": half created: it has no dosdevices folder"),
    unchanged("linked_dosdevices", Shape::LinkedDosDevices, Fresh,
              "its dosdevices is a symbolic link", ": its dosdevices is a symbolic link"),
};

// GoogleTest makes a new fixture for each row and test, so no links or reports carry over from one
// to the next.
class WinePrefixTable : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        fs::create_directories(drives());
        // Both target folders exist from the start, but only Z: is linked, so mapping Y: later
        // changes nothing except the drives folder.
        for (const char *letter : {"Y", "Z"})
            fs::create_directories(root() / "data" / letter);
        fs::create_symlink(root() / "data" / "Z", drives() / "Z:");
        oldReporter_ = platform::setReporter(
            [this](std::string_view message) { reports_.emplace_back(message); });
        // This must come before the snapshot: build() sets folder_, from which dosdevicesFolder()
        // is made, and the snapshot has to show the finished scene.
        build();
        before_ = testing_support::snapshot(root(), dosdevicesFolder());
    }

    void TearDown() override
    {
        // The reporter captures this fixture and must not outlive it.
        platform::setReporter(std::move(oldReporter_));
        // The immutable attribute has to go first, since Linux refuses permission changes on an
        // immutable folder. TearDown also runs after a skip in SetUp, and immutable_ is then still
        // false.
        if (immutable_)
            setImmutable(false);
        if (GetParam().shape == Shape::Unwritable)
            fs::permissions(dosdevicesFolder(), fs::perms::owner_all);
    }

    const fs::path &root() const { return environment_.root(); }
    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path prefix() const { return root() / "prefixes" / GetParam().name; }
    // Built from folder_, the real prefix folder, and not from prefix(), which is a link to it in
    // the ReachedByLink shape.
    fs::path dosdevicesFolder() const { return folder_ / "dosdevices"; }
    std::vector<fs::path> prefixes() const { return {prefix()}; }

    std::optional<Listing> withDrives(std::optional<Listing> entries) const
    {
        // Nullopt passes through unchanged. The 8 is the length of "<drives>", so "<drives>/Y:"
        // becomes the drives path followed by "/Y:".
        if (entries)
            for (auto &[name, target] : *entries)
                if (target.starts_with("<drives>"))
                    target = drives().string() + target.substr(8);
        return entries;
    }

    // What the SUBST stand-in does to the drives folder itself.
    void mapInDrivesFolder()
    {
        fs::create_symlink(root() / "data" / "Y", drives() / "Y:");
        // The test makes this change itself, so the snapshot is amended by hand; otherwise
        // expectListing would report it. Key and text must match the form snapshot() writes.
        before_["drives/Y:"] = "link " + (root() / "data" / "Y").string();
    }
    void unmapInDrivesFolder()
    {
        fs::remove(drives() / "Y:");
        before_.erase("drives/Y:");
    }

    // Brings the prefix up to date with the drives folder's mappings.
    void publish() const
    {
        platform::wine::reconcileLetters(prefixes(), drives(), [this] {
            std::string letters;
            // Gives the letters in alphabetical order: YZ after a map, Z before it and after an
            // unmap. is_symlink looks at the link itself, so a mapping counts even if its target
            // is gone.
            for (char letter = 'A'; letter <= 'Z'; ++letter)
                if (fs::is_symlink(drives() / (std::string(1, letter) + ":")))
                    letters += letter;
            return letters;
        });
    }

    // The row's dosdevices now, and proof that nothing else below the scene changed.
    void expectListing(const std::optional<Listing> &expected) const
    {
        // Both checks are EXPECT, so a wrong listing does not hide a change elsewhere.
        EXPECT_EQ(testing_support::listing(dosdevicesFolder()), withDrives(expected));
        EXPECT_EQ(testing_support::snapshot(root(), dosdevicesFolder()), before_)
            << "something outside the prefix's dosdevices changed";
    }

    // One report naming the prefix and the row's reason, or none.
    void expectReported() const
    {
        const std::string expected = GetParam().reported;
        if (expected.empty()) {
            EXPECT_EQ(reports_, std::vector<std::string>{});
            return;
        }
        // ASSERT ends the function here when the count is wrong, because the next check reads
        // reports_[0].
        ASSERT_EQ(reports_.size(), 1u);
        // Only the start is compared, so a report may go on after the row's reason, for example
        // with details from the system.
        EXPECT_TRUE(
            reports_[0].starts_with("skipped the Wine prefix " + prefix().string() + expected))
            << reports_[0];
    }

private:
    // Shapes with a layout of their own return from the switch. The others get a complete prefix
    // first and are altered afterwards, since entries could not be added once dosdevices refuses
    // them.
    void build()
    {
        const Row &row = GetParam();
        folder_ = prefix();
        Listing entries = row.before;
        for (auto &[name, target] : entries)
            if (target.starts_with("<drives>"))
                target = drives().string() + target.substr(8);
        switch (row.shape) {
        case Shape::Missing:
            // Creates the parent alone, so that the prefix folder is the one thing absent.
            fs::create_directories(prefix().parent_path());
            return;
        case Shape::NoDosDevices:
            testing_support::makePrefix(prefix(), entries);
            // The prefix folder stays and only dosdevices goes, which sets this shape apart from
            // Missing.
            fs::remove_all(dosdevicesFolder());
            return;
        case Shape::LinkedDosDevices:
            // The prefix is made without entries because fs::remove deletes a folder only if it is
            // empty. The entries go to a folder elsewhere below the root, and dosdevices becomes a
            // link to it.
            testing_support::makePrefix(prefix(), {});
            fs::remove(dosdevicesFolder());
            testing_support::makeEntries(root() / "elsewhere" / "dosdevices", entries);
            fs::create_directory_symlink(root() / "elsewhere" / "dosdevices", dosdevicesFolder());
            return;
        case Shape::ReachedByLink:
            // From here on dosdevicesFolder() means the real place, while prefix() is the link
            // that reconcileLetters is given.
            folder_ = root() / "real" / row.name;
            testing_support::makePrefix(folder_, entries);
            fs::create_directories(prefix().parent_path());
            fs::create_directory_symlink(folder_, prefix());
            return;
        // The remaining shapes are named instead of using a default, so a compiler that checks
        // switches over enums can point out a new shape.
        case Shape::Plain:
        case Shape::Unwritable:
        case Shape::OtherUsers:
        case Shape::OtherUsersPrefix:
        case Shape::OpenDosDevices:
        case Shape::GroupsDosDevices:
        case Shape::OpenPrefix:
            testing_support::makePrefix(prefix(), entries);
            break;
        }
        if (row.shape == Shape::Unwritable)
            makeUnwritable();
        if (row.shape == Shape::OtherUsers)
            giveAway(dosdevicesFolder());
        if (row.shape == Shape::OtherUsersPrefix)
            giveAway(prefix());
        if (row.shape == Shape::OpenDosDevices)
            fs::permissions(dosdevicesFolder(), fs::perms::all);
        if (row.shape == Shape::GroupsDosDevices)
            fs::permissions(dosdevicesFolder(), fs::perms::owner_all | fs::perms::group_all |
                                                    fs::perms::others_read |
                                                    fs::perms::others_exec);
        if (row.shape == Shape::OpenPrefix)
            fs::permissions(prefix(), fs::perms::all);
    }

    // Permission bits do not stop root, so root gets the immutable attribute.
    void makeUnwritable()
    {
        if (geteuid() != 0) {
            // Read and execute still let the owner list and follow the entries, while adding or
            // removing one fails.
            fs::permissions(dosdevicesFolder(), fs::perms::owner_read | fs::perms::owner_exec);
            return;
        }
        // GTEST_SKIP returns from this function alone. build() and SetUp() still run to their end,
        // and GoogleTest then leaves out the test body.
        if (!setImmutable(true))
            GTEST_SKIP() << "running as root, where permission bits do not stop writes, and "
                            "the immutable attribute cannot be set here: "
                         << std::strerror(errno);
        // Set only after the attribute is in place, so TearDown does not try to clear one that was
        // never set.
        immutable_ = true;
    }

    // Returns false with errno telling why, which the skip message prints.
    bool setImmutable(bool on)
    {
        const int fd = open(dosdevicesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are read first and written back with one bit changed, so other attributes of
        // the folder are kept.
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // close() may overwrite errno, so the value left by ioctl is saved across it.
        const int error = errno;
        close(fd);
        errno = error;
        return done;
    }

    void giveAway(const fs::path &folder)
    {
        // Without throwaway users the test is skipped with the reason given. As in makeUnwritable,
        // only this function returns early.
        if (const std::string why = testing_support::whyNoThrowawayUsers(); !why.empty())
            GTEST_SKIP() << why;
        // Created on demand, so rows that need no other owner make no user.
        owner_.emplace();
        owner_->own(folder);
    }

    testing_support::TempEnvironment environment_;
    // Declared after environment_, so it is destroyed before it: members go in reverse order, and
    // the user is released while the temporary environment still exists.
    std::optional<testing_support::ThrowawayUser> owner_;
    platform::Reporter oldReporter_;
    std::vector<std::string> reports_;
    // The expected state of the scene apart from dosdevices, keyed by paths relative to the root
    // such as drives/Y:.
    std::map<std::string, std::string> before_;
    // The real prefix folder, set by build(); dosdevicesFolder() is meaningless before that.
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
    mapInDrivesFolder();
    publish();
    expectListing(GetParam().afterMap);
    expectReported();
}

TEST_P(WinePrefixTable, MapThenUnmap)
{
    mapInDrivesFolder();
    publish();
    // The second publish() has to notice that Y: is gone and remove the link the first one made,
    // while a foreign y: stays.
    unmapInDrivesFolder();
    publish();
    expectListing(GetParam().afterUnmap);
}

TEST_P(WinePrefixTable, Restore)
{
    // Nothing is mapped beyond Z:, so a y: link already in the prefix is a leftover. In
    // ours_already it must disappear, leaving the fresh entries.
    publish();
    expectListing(GetParam().afterRestore);
}

TEST_P(WinePrefixTable, StateAfterMap)
{
    mapInDrivesFolder();
    publish();
    const auto states =
        platform::wine::letterStates(platform::wine::readPrefixLetters(prefixes(), drives()), 'Y');
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].prefix, prefix());
    // A state shows as its name and a skipped prefix as its problem. The unwritable row gives the
    // state missing, because its letters can still be read although the link could not be added.
    const std::string shown =
        states[0].state ? std::string(letterStateName(*states[0].state)) : states[0].problem;
    // Looks for the row's text anywhere in the shown text, so a problem may say more than the row
    // does.
    EXPECT_NE(shown.find(GetParam().stateOfY), std::string::npos) << shown;
    // Checked again after the read, which must leave the prefix as the map left it.
    expectListing(GetParam().afterMap);
}

// Every row runs through all four tests above, so a new row needs its three listings, its state
// and its report filled in.
INSTANTIATE_TEST_SUITE_P(Prefixes, WinePrefixTable, ::testing::ValuesIn(Rows), rowName);
