#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A user account made for one test with useradd and removed, with its group,
// by userdel when the object goes: a fresh name of its own, no home folder, no
// login shell. Tests of what one user can do to another use these, never an
// account of the machine. Only root can make one.
class ThrowawayUser
{
public:
    // Makes the user. Throws std::runtime_error with the reason when it cannot
    // be made (not root, no useradd, a full user table).
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser &) = delete;
    ThrowawayUser &operator=(const ThrowawayUser &) = delete;

    const std::string &name() const { return name_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // Gives `path` (links not followed) to this user and their group.
    void own(const std::filesystem::path &path) const;

    // What `work` did as this user: its return value as the exit status of the
    // process it ran in (-1 when that process did not exit), and the text it put
    // into its argument (an exception's text, when it threw one).
    struct Outcome
    {
        int status = -1;
        std::string text;
    };

    // Runs `work` in a child process that has become this user for good (its
    // supplementary groups dropped, then its group and user id set), with the
    // environment of the test as it is. Throws std::runtime_error when the
    // child cannot be made.
    Outcome run(const std::function<int(std::string &text)> &work) const;

private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Why throw-away users cannot be made on this machine, or the empty string when
// they can: the message a test skips with.
std::string whyNoThrowawayUsers();

} // namespace testing_support
