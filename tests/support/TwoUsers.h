#pragma once

#include "tests/support/TempEnvironment.h"
#include "tests/support/ThrowawayUser.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace testing_support {

// A scene of two throw-away users: Alice, whose folders Sorvane is pointed at,
// and Bob, anyone else on the machine. The test itself runs as root, the third
// party: a test stands for root with Alice's environment (sudo -E), or runs
// work as Alice (ThrowawayUser::run). The scene lies in a temporary folder that
// everyone can reach, sticky as /tmp is. Skips the test where users cannot be
// made.
class TwoUsers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = whyNoThrowawayUsers(); !why.empty())
            GTEST_SKIP() << why;
        alice_.emplace();
        bob_.emplace();
        std::filesystem::permissions(root(), std::filesystem::perms::all |
                                                 std::filesystem::perms::sticky_bit);
    }

    const TempEnvironment &environment() const { return environment_; }
    const std::filesystem::path &root() const { return environment_.root(); }
    const ThrowawayUser &alice() const { return *alice_; }
    const ThrowawayUser &bob() const { return *bob_; }

    // A new folder `path` of `user`'s, mode 0755.
    std::filesystem::path folderOf(const ThrowawayUser &user,
                                   const std::filesystem::path &path) const
    {
        std::filesystem::create_directories(path);
        user.own(path);
        return path;
    }

    // A new file `path` of `user`'s holding "theirs\n".
    std::filesystem::path fileOf(const ThrowawayUser &user, const std::filesystem::path &path) const
    {
        writeFile(path, "theirs\n");
        user.own(path);
        return path;
    }

    // A new link `link` of `user`'s to `target`.
    std::filesystem::path linkOf(const ThrowawayUser &user, const std::filesystem::path &target,
                                 const std::filesystem::path &link) const
    {
        std::filesystem::create_symlink(target, link);
        user.own(link);
        return link;
    }

    // The owner of `path` (links not followed); -1 when nothing is there.
    static long ownerOf(const std::filesystem::path &path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0 ? long(status.st_uid) : -1;
    }

private:
    TempEnvironment environment_;
    std::optional<ThrowawayUser> alice_;
    std::optional<ThrowawayUser> bob_;
};

} // namespace testing_support
