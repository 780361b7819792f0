/*
 * Pins down where the drives folder lies, when it is refused and how it is created. The tests set
 * SORVANE_DRIVES and XDG_RUNTIME_DIR through ScopedVariable, with folders made under the root of a
 * TempEnvironment, and then ask for the path, for its check or for its creation. A fault in the
 * runtime folder only moves the path to the one under /tmp, whereas a fault in the folders below
 * it makes ensureDrivesFolder throw. The PrivateDrivesFolder tests pass the user folder in
 * directly, so no variable decides the path there.
 */
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"

#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ScopedVariable;
using testing_support::TempEnvironment;

namespace {

// Uses lstat, so a link gives its own mode and not its target's. A failed call gives 0, which
// can't pass for the expected 0700, so a missing folder fails the comparison.
mode_t modeOf(const fs::path &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

TEST(DrivesFolder, ComesFromTheEnvironmentOrTheUsersTemporaryFolder)
{
    const TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    fs::create_directory(runtime);
    // The mode create_directory leaves depends on the umask, for example 0755 under 022. Setting
    // 0700 outright keeps the runtime folder from being passed over as open to others.
    fs::permissions(runtime, fs::perms::owner_all);
    // Holds the user's number, so user 1000 gets /tmp/sorvane-1000/drives. The test compares this
    // path as text and doesn't create it.
    const std::string fallback = "/tmp/sorvane-" + std::to_string(getuid()) + "/drives";
    const std::string inRuntime = (runtime / "sorvane" / "drives").string();
    struct Case
    {
        const char *name;
        // nullopt stands for a variable that is not set and "" for one set to nothing; the rows
        // expect the same folder for both.
        std::optional<std::string> drives;
        std::optional<std::string> runtime;
        std::string folder;
    };
    const Case cases[] = {
        {"SORVANE_DRIVES first", "/x/drives", runtime.string(), "/x/drives"},
        {"empty SORVANE_DRIVES is unset", "", runtime.string(), inRuntime},
        {"XDG_RUNTIME_DIR", std::nullopt, runtime.string(), inRuntime},
        {"neither", std::nullopt, std::nullopt, fallback},
        {"relative XDG_RUNTIME_DIR is ignored", std::nullopt, "run/user/7", fallback},
        {"both empty", "", "", fallback},
    };
    for (const Case &c : cases) {
        const ScopedVariable drives("SORVANE_DRIVES", c.drives);
        const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(platform::drivesFolder(), c.folder) << c.name;
        // A value that is empty or relative counts as no value, so there is no skipped folder to
        // report, even where the path falls back to /tmp.
        EXPECT_FALSE(platform::skippedRuntimeFolder()) << c.name;
    }
}

// The runtime folder must be what the XDG base directory rules ask: a real
// folder, the user's, closed to everyone else. One that is not is passed over
// for the folder under /tmp, and the reason is kept for the user.
TEST(DrivesFolder, SkipsARuntimeFolderThatIsNotPrivate)
{
    const TempEnvironment environment;
    // Private itself, so the row that reaches it through a link can be refused only for the link.
    const fs::path real = environment.root() / "real";
    fs::create_directory(real);
    fs::permissions(real, fs::perms::owner_all);
    const fs::path open = environment.root() / "open";
    fs::create_directory(open);
    // Owner 0700, group 0050 and others 0005 add up to the 0755 that the expected reason quotes.
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const fs::path link = environment.root() / "link";
    fs::create_directory_symlink(real, link);
    using Kind = platform::FolderFault::Kind;
    struct Case
    {
        const char *name;
        fs::path runtime;
        Kind fault;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", environment.root() / "gone", Kind::Missing, "it does not exist"},
        {"a link to a private folder", link, Kind::Link, "it is a symbolic link, not a folder"},
        {"open to others", open, Kind::OpenToOthers, "other users have access to it (mode 0755)"},
    };
    // SORVANE_DRIVES wins over the runtime folder, so a value left in it would decide the path in
    // every row.
    const ScopedVariable drives("SORVANE_DRIVES", std::nullopt);
    for (const Case &c : cases) {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime.string());
        EXPECT_EQ(platform::drivesFolder(), "/tmp/sorvane-" + std::to_string(getuid()) + "/drives")
            << c.name;
        const platform::FolderFault skipped = platform::skippedRuntimeFolder();
        EXPECT_EQ(skipped.kind, c.fault) << c.name;
        EXPECT_EQ(platform::faultText(skipped), "refusing " + c.runtime.string() + ": " + c.reason)
            << c.name;
    }
    // Looking up the path must leave nothing behind in a folder that was passed over; for the link
    // row that means the folder it leads to.
    EXPECT_FALSE(fs::exists(real / "sorvane"));
    EXPECT_FALSE(fs::exists(open / "sorvane"));
}

// The folders in the runtime folder are checked on every use, not only when they
// are made: a folder swapped for a link or opened up later is refused then, and
// a slot's state is judged against what the check found.
TEST(DrivesFolder, IsCheckedOnEveryUse)
{
    const TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // Closed to others like the folder it will replace, so the swapped link can't be refused for
    // the mode of its target.
    const fs::path elsewhere = environment.root() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all);
    const ScopedVariable unsetDrives("SORVANE_DRIVES", std::nullopt);
    const ScopedVariable setRuntime("XDG_RUNTIME_DIR", runtime.string());
    const fs::path own = runtime / "sorvane";
    const fs::path drives = own / "drives";
    // The order matters: the check reports Missing before the first creation and no fault after
    // it, which shows that the check itself creates nothing.
    EXPECT_EQ(platform::checkedDrivesFolder().fault.kind, platform::FolderFault::Kind::Missing);
    EXPECT_EQ(platform::ensureDrivesFolder(), drives);
    EXPECT_FALSE(platform::checkedDrivesFolder().fault);

    struct Case
    {
        const char *name;
        // A plain function pointer takes only lambdas without captures, so the paths come in as
        // arguments.
        void (*spoil)(const fs::path &own, const fs::path &elsewhere);
        fs::path faulty;
    };
    const Case cases[] = {
        {"drives opened to all",
         [](const fs::path &own, const fs::path &) {
             fs::permissions(own / "drives", fs::perms::all);
         },
         drives},
        {"sorvane opened to the group",
         [](const fs::path &own, const fs::path &) {
             // Mode 0750 on the parent while drives keeps its own mode: the fault has to name
             // sorvane, not the folder asked for.
             fs::permissions(own,
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         },
         own},
        {"drives swapped for a link",
         [](const fs::path &own, const fs::path &elsewhere) {
             // fs::remove takes away only an empty folder, which drives is right after its
             // creation.
             fs::remove(own / "drives");
             fs::create_directory_symlink(elsewhere, own / "drives");
         },
         drives},
    };
    for (const Case &c : cases) {
        // Each row starts from a sound pair of folders. remove_all deletes a link without
        // following it, so elsewhere outlives the row that links to it.
        fs::remove_all(own);
        platform::ensureDrivesFolder();
        c.spoil(own, elsewhere);
        const platform::CheckedFolder checked = platform::checkedDrivesFolder();
        // The path stays that of drives even when the fault lies in its parent; only fault.folder
        // tells which of the two is to blame.
        EXPECT_EQ(checked.path, drives) << c.name;
        EXPECT_EQ(checked.fault.folder, c.faulty) << c.name;
        EXPECT_THROW(platform::ensureDrivesFolder(), platform::Error) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing goes through the link";
}

// Both levels are made by the call, and both must be 0700: a closed drives below an open sorvane
// could still be swapped by others.
TEST(DrivesFolder, IsCreatedClosedToOthers)
{
    TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const ScopedVariable unsetDrives("SORVANE_DRIVES", std::nullopt);
    const ScopedVariable setRuntime("XDG_RUNTIME_DIR", runtime.string());
    const fs::path drives = platform::ensureDrivesFolder();
    EXPECT_EQ(drives, runtime / "sorvane" / "drives");
    EXPECT_TRUE(fs::is_directory(drives));
    EXPECT_EQ(modeOf(runtime / "sorvane"), 0700u);
    EXPECT_EQ(modeOf(drives), 0700u);
    EXPECT_EQ(platform::ensureDrivesFolder(), drives) << "an existing folder is fine";
}

// The plain file has to stand exactly where the lookup leads, so the path comes from the
// environment object instead of being put together here.
TEST(DrivesFolder, ThatIsAFileIsRefused)
{
    TempEnvironment environment;
    testing_support::writeFile(environment.drivesFolder(), "");
    EXPECT_THROW(platform::ensureDrivesFolder(), platform::Error);
}

// The second call meets the folders that the first one made and must accept them, returning the
// same path.
TEST(PrivateDrivesFolder, IsCreatedWithMode0700)
{
    TempEnvironment environment;
    const fs::path user = environment.root() / "sorvane-user";
    EXPECT_EQ(platform::ensurePrivateDrivesFolder(user), user / "drives");
    EXPECT_EQ(modeOf(user), 0700u);
    EXPECT_EQ(modeOf(user / "drives"), 0700u);
    EXPECT_EQ(platform::ensurePrivateDrivesFolder(user), user / "drives");
}

// Under the shared /tmp anyone may have made the folder first, to catch our links.
TEST(PrivateDrivesFolder, RefusesAFolderPreparedByOthers)
{
    struct Case
    {
        const char *name;
        void (*prepare)(const fs::path &user, const fs::path &elsewhere);
        // Marks a row whose preparation gives a folder away to another user, which takes root.
        bool needsRoot;
    };
    const Case cases[] = {
        {"user folder open to all",
         [](const fs::path &user, const fs::path &) {
             fs::create_directory(user);
             // chmod is not subject to the umask, so the folder is really open to all; the mode
             // given at creation would lose bits to it.
             chmod(user.c_str(), 0777);
         },
         false},
        {"user folder open to the group",
         [](const fs::path &user, const fs::path &) {
             fs::create_directory(user);
             chmod(user.c_str(), 0750);
         },
         false},
        {"user folder is a link",
         [](const fs::path &user, const fs::path &elsewhere) {
             fs::create_directory(elsewhere);
             // The target is private and the user's own, which leaves the link as the only ground
             // for refusal.
             chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, user);
         },
         false},
        {"drives folder is a link",
         [](const fs::path &user, const fs::path &elsewhere) {
             // The user folder passes every check here, so the refusal has to come from looking at
             // drives itself.
             fs::create_directory(user);
             chmod(user.c_str(), 0700);
             fs::create_directory(elsewhere);
             chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, user / "drives");
         },
         false},
        {"drives folder open to all",
         [](const fs::path &user, const fs::path &) {
             fs::create_directory(user);
             chmod(user.c_str(), 0700);
             fs::create_directory(user / "drives");
             chmod((user / "drives").c_str(), 0777);
         },
         false},
        {"user folder of another user",
         [](const fs::path &user, const fs::path &) {
             fs::create_directory(user);
             chmod(user.c_str(), 0700);
             // Root gives the folder to user 4242 (0 + 4242), whether or not such an account
             // exists. A failed chown throws, so the row can't go on with a folder that is still
             // the user's.
             if (chown(user.c_str(), getuid() + 4242, getgid()) != 0)
                 throw std::runtime_error("chown");
         },
         true},
    };
    for (const Case &c : cases) {
        // Without root the row is passed over with no word in the test's result.
        if (c.needsRoot && getuid() != 0)
            continue;
        // A new root for each row, since the preparations create the same names and would collide.
        TempEnvironment environment;
        const fs::path user = environment.root() / "sorvane-user";
        const fs::path elsewhere = environment.root() / "elsewhere";
        c.prepare(user, elsewhere);
        EXPECT_THROW(platform::ensurePrivateDrivesFolder(user), platform::Error) << c.name;
        // Had the call followed a link at the user folder, drives would have appeared in
        // elsewhere. In rows that never make elsewhere this holds by itself.
        EXPECT_FALSE(fs::exists(elsewhere / "drives")) << c.name;
    }
}
