/*
 * Makes and deletes real accounts by running useradd and userdel in child processes, and runs a
 * test's callable under such an account. The constructor checks that accounts can be made, adds
 * one, and looks up the ids that own and run use later; the destructor deletes it by name. run
 * forks, drops to those ids in the child and gets two results back: the text through a pipe and
 * the callable's return value as the exit status.
 */
#include "tests/support/ThrowawayUser.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {

const char *const UserAdd = "/usr/sbin/useradd";
const char *const UserDel = "/usr/sbin/userdel";

// A name no other test, run or machine account has: the process and a count.
std::string freshName()
{
    static std::atomic<int> count{0};
    return "sorvt" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// Runs `program` with `arguments`, its output dropped; its exit status, or -1.
int runQuietly(const char *program, const std::vector<std::string> &arguments)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // execv takes non-const pointers, hence the casts; the strings stay owned by `arguments`,
        // which outlives the call. The program's own path serves as argv[0].
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        // execv returns only on failure. _exit, unlike exit, leaves the buffers and exit handlers
        // inherited from the test process alone.
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string whyNoThrowawayUsers()
{
    if (geteuid() != 0)
        return "throw-away users cannot be made: the tests do not run as root";
    if (access(UserAdd, X_OK) != 0 || access(UserDel, X_OK) != 0)
        return std::string("throw-away users cannot be made: no ") + UserAdd + " or " + UserDel;
    return {};
}

ThrowawayUser::ThrowawayUser() : name_(freshName())
{
    if (const std::string why = whyNoThrowawayUsers(); !why.empty())
        throw std::runtime_error(why);
    if (runQuietly(UserAdd, {"--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                             name_}) != 0)
        throw std::runtime_error("throw-away users cannot be made: useradd " + name_ + " failed");
    // userdel needs only the name, but own and run need the numeric ids, so they are read back
    // from the user database.
    const passwd *entry = getpwnam(name_.c_str());
    if (!entry) {
        // The destructor does not run for an object whose constructor throws, so the new account
        // is deleted here.
        runQuietly(UserDel, {name_});
        throw std::runtime_error("throw-away users cannot be made: " + name_ + " has no entry");
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
}

ThrowawayUser::~ThrowawayUser()
{
    runQuietly(UserDel, {name_});
}

void ThrowawayUser::own(const std::filesystem::path &path) const
{
    if (lchown(path.c_str(), uid_, gid_) != 0)
        throw std::runtime_error("cannot give " + path.string() + " to " + name_);
}

ThrowawayUser::Outcome ThrowawayUser::run(const std::function<int(std::string &text)> &work) const
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        close(pipeEnds[0]);
        std::string text;
        int status = 125;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0) {
            text = "cannot become " + name_;
        } else {
            try {
                status = work(text);
            } catch (const std::exception &error) {
                text = error.what();
                status = 124;
            }
        }
        const ssize_t ignored = write(pipeEnds[1], text.data(), text.size());
        (void)ignored;
        _exit(status);
    }
    // The parent's copy of the write end must go, or read would never see the end of the text.
    close(pipeEnds[1]);
    Outcome outcome;
    char buffer[4096];
    // The pipe is drained before waitpid, since a child writing more than the pipe holds blocks
    // until somebody reads.
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (count > 0)
            outcome.text.append(buffer, static_cast<std::size_t>(count));
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace testing_support
