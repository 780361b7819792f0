#include "platform/Ownership.h"
#include "platform/Report.h"
#include "platform/places/PlacesFile.h"
#include "platform/programs/StandIns.h"
#include "store/Module1.h"

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TwoUsers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::ThrowawayUser;
using testing_support::tree;

namespace {

class HostileOwners : public testing_support::TwoUsers
{
protected:
    void SetUp() override
    {
        TwoUsers::SetUp();
        if (IsSkipped())
            return;
        oldReporter_ = platform::setReporter(
            [this](std::string_view message) { reports_ += std::string(message) + "\n"; });
    }

    void TearDown() override
    {
        if (!IsSkipped())
            platform::setReporter(std::move(oldReporter_));
    }

    // A folder of Bob's that anyone may write in, with a file of his that anyone
    // may write: only its owner keeps Sorvane out, never the mode.
    fs::path openFileOfBob() const
    {
        const fs::path folder = folderOf(bob(), root() / "bob");
        fs::permissions(folder, fs::perms::all);
        const fs::path file = fileOf(bob(), folder / "file");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write);
        return file;
    }

    std::string reports_;

private:
    platform::Reporter oldReporter_;
};

// What a reporter in Alice's process received, with the status of her work.
ThrowawayUser::Outcome reportedAs(const ThrowawayUser &user, const std::function<int()> &work)
{
    return user.run([&](std::string &text) {
        platform::setReporter(
            [&text](std::string_view message) { text += std::string(message) + "\n"; });
        return work();
    });
}

} // namespace

// Root with Alice's environment (sudo -E) writes no store among her folders: no
// folder, no lock file and no store of root's are left there, and the refusal
// names the folder and its owner.
TEST_F(HostileOwners, RootWritesNoStoreIntoAUsersFolder)
{
    const fs::path home = folderOf(alice(), root() / "alice");
    folderOf(alice(), home / ".config");
    struct Row
    {
        const char *name;
        fs::path windows;
        fs::path named;
    };
    const Row rows[] = {
        {"her existing Windows directory", folderOf(alice(), home / ".config" / "sorvane"),
         home / ".config" / "sorvane"},
        {"a Windows directory still to be made in her folder", home / ".config" / "new" / "sorvane",
         home / ".config"},
    };
    for (const Row &row : rows) {
        const ScopedVariable windows("SORVANE_WINDIR", row.windows.string());
        const std::set<fs::path> before = tree(root());
        reports_.clear();
        EXPECT_EQ(Module1::SetIniValue("Drive", "3", "Z"), 0) << row.name;
        EXPECT_EQ(tree(root()), before) << row.name;
        EXPECT_NE(reports_.find(row.named.string() + ": it belongs to the user " + alice().name()),
                  std::string::npos)
            << row.name << ": " << reports_;
    }
}

// Alice's store that is a link is written through only when the link and what it
// leads to are hers; Bob's file stays as it was, though anyone may write it.
TEST_F(HostileOwners, AStoreLinkIsFollowedOnlyWhenTheLinkAndItsTargetAreTheUsers)
{
    const fs::path windows = folderOf(alice(), root() / "alice");
    const fs::path bobs = openFileOfBob();
    const fs::path hers = fileOf(alice(), windows / "synced.ini");
    const ScopedVariable windir("SORVANE_WINDIR", windows.string());
    const fs::path store = windows / "SORVTAB.ini";

    linkOf(alice(), bobs, store);
    const ThrowawayUser::Outcome refused =
        reportedAs(alice(), [] { return Module1::SetIniValue("Drive", "3", "Z"); });
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.text.find(bobs.string() + ": it belongs to the user " + bob().name()),
              std::string::npos)
        << refused.text;
    EXPECT_EQ(testing_support::readFile(bobs), "theirs\n");
    EXPECT_FALSE(fs::exists(windows / "SORVTAB.ini.lock"));

    fs::remove(store);
    linkOf(alice(), hers, store);
    EXPECT_EQ(reportedAs(alice(), [] { return Module1::SetIniValue("Drive", "3", "Z"); }).status,
              1);
    EXPECT_EQ(testing_support::readFile(hers), "theirs\n[Drive]\n3=Z\n");
    EXPECT_EQ(ownerOf(hers), alice().uid());
}

// A lock file left by a run as root keeps every later write of Alice's out; the
// refusal says whose the lock is, so that she can have it removed.
TEST_F(HostileOwners, ALockLeftByRootIsRefusedByName)
{
    const fs::path windows = folderOf(alice(), root() / "alice");
    const ScopedVariable windir("SORVANE_WINDIR", windows.string());
    testing_support::writeFile(windows / "SORVTAB.ini.lock", "");
    const ThrowawayUser::Outcome refused =
        reportedAs(alice(), [] { return Module1::SetIniValue("Drive", "3", "Z"); });
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.text, "refusing " + (windows / "SORVTAB.ini.lock").string() +
                                ": it belongs to the user root, not to " + alice().name() + "\n");
    EXPECT_FALSE(fs::exists(windows / "SORVTAB.ini"));
}

// A places file that is a link is followed only when the link and its target
// are the user's: Bob's file, though anyone may write it, stays his.
TEST_F(HostileOwners, APlacesLinkIsFollowedOnlyWhenTheLinkAndItsTargetAreTheUsers)
{
    const fs::path config = folderOf(alice(), root() / "alice" / "gtk-3.0");
    const fs::path bobs = openFileOfBob();
    const fs::path bookmarks = linkOf(alice(), bobs, config / "bookmarks");
    const auto addLine = [&] {
        platform::rewritePlacesFile(
            bookmarks, platform::MissingFile::Create,
            [](std::string_view text) { return std::string(text) + "x\n"; });
        return fs::path();
    };
    const ThrowawayUser::Outcome refused = alice().run([&](std::string &text) {
        try {
            addLine();
        } catch (const platform::NotOwnedError &error) {
            text = error.path().string();
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.text, bobs.string());
    EXPECT_EQ(testing_support::readFile(bobs), "theirs\n");
    EXPECT_EQ(tree(config), (std::set<fs::path>{bookmarks}));
}

// Root mapping a drive with Alice's configuration folder (sudo -E) maps it, but
// leaves her bookmarks and her folders as they are: no root-owned copy she could
// no longer read, no folder of root's among hers.
TEST_F(HostileOwners, RootMapsButLeavesAUsersPlacesAlone)
{
    const fs::path config = folderOf(alice(), root() / "alice" / ".config");
    const fs::path data = folderOf(alice(), root() / "alice" / ".local" / "share");
    const fs::path folder = root() / "folder";
    fs::create_directories(folder);
    fs::create_directories(root() / "scratch");
    for (const bool withBookmarks : {false, true}) {
        SCOPED_TRACE(withBookmarks ? "her bookmarks there" : "no bookmarks yet");
        if (withBookmarks)
            fileOf(alice(), folderOf(alice(), config / "gtk-3.0") / "bookmarks");
        const ScopedVariable configHome("XDG_CONFIG_HOME", config.string());
        const ScopedVariable dataHome("XDG_DATA_HOME", data.string());
        const std::set<fs::path> before = tree(config);

        const testing_support::Finished mapped = testing_support::runProgram(
            platform::standInPath("subst"), {"Z:", folder.string()}, root() / "scratch");
        EXPECT_EQ(mapped.status, 0) << mapped.errors;
        EXPECT_TRUE(fs::is_symlink(environment().drivesFolder() / "Z:"));
        EXPECT_EQ(tree(config), before);
        const fs::path refused = withBookmarks ? config / "gtk-3.0" / "bookmarks" : config;
        EXPECT_NE(
            mapped.errors.find(refused.string() + ": it belongs to the user " + alice().name()),
            std::string::npos)
            << mapped.errors;
        if (withBookmarks) {
            EXPECT_EQ(testing_support::readFile(refused), "theirs\n");
            EXPECT_EQ(ownerOf(refused), alice().uid());
        }
        fs::remove(environment().drivesFolder() / "Z:");
    }
}
