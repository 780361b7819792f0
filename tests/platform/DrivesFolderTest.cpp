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

mode_t modeOf(const fs::path &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

TEST(DrivesFolder, ComesFromTheEnvironmentOrTheUsersTemporaryFolder)
{
    const std::string fallback = "/tmp/sorvane-" + std::to_string(getuid()) + "/drives";
    struct Case
    {
        const char *name;
        std::optional<std::string> drives;
        std::optional<std::string> runtime;
        std::string folder;
    };
    const Case cases[] = {
        {"SORVANE_DRIVES first", "/x/drives", "/run/user/7", "/x/drives"},
        {"empty SORVANE_DRIVES is unset", "", "/run/user/7", "/run/user/7/sorvane/drives"},
        {"XDG_RUNTIME_DIR", std::nullopt, "/run/user/7", "/run/user/7/sorvane/drives"},
        {"neither", std::nullopt, std::nullopt, fallback},
        {"relative XDG_RUNTIME_DIR is ignored", std::nullopt, "run/user/7", fallback},
        {"both empty", "", "", fallback},
    };
    for (const Case &c : cases) {
        const ScopedVariable drives("SORVANE_DRIVES", c.drives);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(platform::drivesFolder(), c.folder) << c.name;
    }
}

TEST(DrivesFolder, IsCreatedClosedToOthers)
{
    TempEnvironment environment;
    const fs::path runtime = environment.root() / "runtime";
    const ScopedVariable unsetDrives("SORVANE_DRIVES", std::nullopt);
    const ScopedVariable setRuntime("XDG_RUNTIME_DIR", runtime.string());
    const fs::path drives = platform::ensureDrivesFolder();
    EXPECT_EQ(drives, runtime / "sorvane" / "drives");
    EXPECT_TRUE(fs::is_directory(drives));
    EXPECT_EQ(modeOf(runtime / "sorvane"), 0700u);
    EXPECT_EQ(modeOf(drives), 0700u);
    EXPECT_EQ(platform::ensureDrivesFolder(), drives) << "an existing folder is fine";
}

TEST(DrivesFolder, ThatIsAFileIsRefused)
{
    TempEnvironment environment;
    testing_support::writeFile(environment.drivesFolder(), "");
    EXPECT_THROW(platform::ensureDrivesFolder(), platform::Error);
}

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
        bool needsRoot;
    };
    const Case cases[] = {
        {"user folder open to all",
         [](const fs::path &user, const fs::path &) {
             fs::create_directory(user);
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
             chmod(elsewhere.c_str(), 0700);
             fs::create_directory_symlink(elsewhere, user);
         },
         false},
        {"drives folder is a link",
         [](const fs::path &user, const fs::path &elsewhere) {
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
             if (chown(user.c_str(), getuid() + 4242, getgid()) != 0)
                 throw std::runtime_error("chown");
         },
         true},
    };
    for (const Case &c : cases) {
        if (c.needsRoot && getuid() != 0)
            continue;
        TempEnvironment environment;
        const fs::path user = environment.root() / "sorvane-user";
        const fs::path elsewhere = environment.root() / "elsewhere";
        c.prepare(user, elsewhere);
        EXPECT_THROW(platform::ensurePrivateDrivesFolder(user), platform::Error) << c.name;
        EXPECT_FALSE(fs::exists(elsewhere / "drives")) << c.name;
    }
}
