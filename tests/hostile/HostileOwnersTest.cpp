#include "platform/DrivesFolder.h"
#include "platform/Ownership.h"
#include "platform/Report.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/SubstProgram.h"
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

// Root with Alice's home or runtime folder (sudo -E, or a sudo that keeps them)
// is refused by every program before it creates anything: no drives folder of
// root's in her runtime folder, no store or places in her home, and the message
// names her folder and her.
TEST_F(HostileOwners, RootWithAUsersFoldersIsRefusedByEveryProgramBeforeItCreatesAnything)
{
    const fs::path home = folderOf(alice(), root() / "alice");
    folderOf(alice(), home / ".config");
    const fs::path runtime = folderOf(alice(), root() / "runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path folder = root() / "folder";
    fs::create_directories(folder);
    fs::create_directories(root() / "scratch");
    environment().writeStore("[Drive]\n3=Z\n[Folder]\n3=" + folder.string() + "\n");
    struct Program
    {
        const char *name;
        fs::path program;
        std::vector<std::string> arguments;
    };
    const Program programs[] = {
        {"sorvboot", SORVBOOT, {}},
        {"subst", platform::standInPath("subst"), {"Z:", folder.string()}},
        {"command", platform::standInPath("command"), {"/c", "SUBST", "Z:", folder.string()}},
    };
    struct Scene
    {
        const char *name;
        const char *variable;
        fs::path value;
        fs::path named;
    };
    const Scene scenes[] = {
        {"her home", "HOME", home, home},
        {"her runtime folder", "XDG_RUNTIME_DIR", runtime, runtime},
    };
    const ScopedVariable drives("SORVANE_DRIVES", std::nullopt);
    const ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    for (const Scene &scene : scenes) {
        const ScopedVariable variable(scene.variable, scene.value.string());
        for (const Program &program : programs) {
            SCOPED_TRACE(std::string(program.name) + " with " + scene.name);
            const std::set<fs::path> before = tree(root());
            const testing_support::Finished finished =
                testing_support::runProgram(program.program, program.arguments, root() / "scratch");
            EXPECT_EQ(finished.status, 1);
            EXPECT_NE(finished.errors.find("refusing " + scene.named.string() +
                                           ": it belongs to the user " + alice().name()),
                      std::string::npos)
                << finished.errors;
            EXPECT_EQ(tree(root()), before);
        }
    }
}

// What another hand made of the folders in Alice's own runtime folder, or put in
// their place, is refused when she maps, and a slot judged against it is never
// live: a sorvane folder that root made there, a drives folder open to all, a
// drives folder that is a link into Bob's folder.
TEST_F(HostileOwners, ARuntimeFolderSpoiledByAnotherHandIsRefusedAndNeverLive)
{
    const fs::path runtime = folderOf(alice(), root() / "runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path own = runtime / "sorvane";
    const fs::path folder = root() / "folder";
    fs::create_directories(folder);
    const fs::path bobs = folderOf(bob(), root() / "bob");
    fs::permissions(bobs, fs::perms::all);
    struct Row
    {
        const char *name;
        std::function<void()> spoil;
        fs::path named;
    };
    const Row rows[] = {
        {"sorvane made by root",
         [&] {
             fs::create_directories(own / "drives");
             fs::permissions(own, fs::perms::owner_all);
         },
         own},
        {"drives open to all",
         [&] {
             fs::create_directories(own / "drives");
             alice().own(own);
             alice().own(own / "drives");
             fs::permissions(own, fs::perms::owner_all);
             fs::permissions(own / "drives", fs::perms::all);
         },
         own / "drives"},
        {"drives a link into Bob's folder",
         [&] {
             fs::create_directory(own);
             alice().own(own);
             fs::permissions(own, fs::perms::owner_all);
             linkOf(alice(), bobs, own / "drives");
             fs::create_directory_symlink(folder, bobs / "Z:");
         },
         own / "drives"},
    };
    const ScopedVariable drives("SORVANE_DRIVES", std::nullopt);
    const ScopedVariable setRuntime("XDG_RUNTIME_DIR", runtime.string());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(own);
        fs::remove_all(bobs / "Z:");
        row.spoil();
        const std::set<fs::path> before = tree(root());
        const ThrowawayUser::Outcome mapped = alice().run([&](std::string &text) {
            const platform::SlotStatus status =
                platform::slotStatus("Z", folder.string(), platform::checkedDrivesFolder());
            text = std::string(platform::stateWord(status.state)) + " " +
                   status.drivesFault.folder.string();
            return platform::runSubstProgram({"Y:", folder.string()});
        });
        EXPECT_EQ(mapped.status, 1);
        EXPECT_EQ(mapped.text, "unsafe " + row.named.string());
        EXPECT_EQ(tree(root()), before);
    }
}
