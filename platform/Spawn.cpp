/*
 * Starts a program without leaving the caller a child to reap later: a forked intermediate spawns
 * it and exits at once, so the program passes to init or a subreaper, and the caller waits only
 * for the intermediate. The argument list, stream actions and attributes are built before the
 * fork, where a failure can still be thrown. After it, the only news that comes back is the
 * spawn's errno value, carried as the intermediate's exit status.
 */
#include "platform/Spawn.h"

#include "platform/PlatformError.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

const char *const NullDevice = "/dev/null";

// Owns what posix_spawn needs, all prepared before the fork: the intermediate
// child must do nothing but spawn and exit.
class SpawnSetup
{
public:
    SpawnSetup(const ResolvedProgram &program, WindowStyle style) : program_(program)
    {
        // The pointers lead into the strings of the member copy, not of the caller's object, so
        // they hold as long as this setup does.
        for (std::string &argument : program_.arguments)
            argv_.push_back(argument.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv_.push_back(nullptr);

        check(posix_spawn_file_actions_init(&actions_), "prepare the standard streams");
        actionsReady_ = true;
        check(posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, NullDevice, O_RDONLY, 0),
              "prepare standard input");
        // Other styles keep the caller's standard output and error; standard input is the null
        // device in either case.
        if (style == WindowStyle::Hidden) {
            check(
                posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, NullDevice, O_WRONLY, 0),
                "prepare standard output");
            check(
                posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, NullDevice, O_WRONLY, 0),
                "prepare standard error");
        }
        // Descriptors of the caller (the store's lock, a window system socket) are
        // none of the program's business.
        check(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1),
              "prepare the descriptors");

        check(posix_spawnattr_init(&attributes_), "prepare the attributes");
        attributesReady_ = true;
        // Blocked and ignored signals are inherited through an exec, so without the empty mask and
        // the full default set the program could start deaf to signals its caller had blocked or
        // ignored.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        check(posix_spawnattr_setsigmask(&attributes_, &none), "prepare the signal mask");
        check(posix_spawnattr_setsigdefault(&attributes_, &all), "prepare the signals");
        // The mask and the default set take effect only with their flags. The new session detaches
        // the program from the caller's terminal, so a hangup there does not reach it.
        check(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF),
              "prepare the session");
    }

    ~SpawnSetup()
    {
        if (attributesReady_)
            posix_spawnattr_destroy(&attributes_);
        if (actionsReady_)
            posix_spawn_file_actions_destroy(&actions_);
    }

    // A copy would point into the original's strings and destroy the same spawn objects a second
    // time.
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // Runs in the intermediate child: its result is the errno value of the spawn.
    int spawn() const
    {
        pid_t pid = 0;
        return posix_spawn(&pid, program_.program.c_str(), &actions_, &attributes_, argv_.data(),
                           environ);
    }

private:
    void check(int result, const char *what) const
    {
        if (result != 0)
            throw Error("cannot " + std::string(what) + " for " + program_.program.string() + ": " +
                        std::strerror(result));
    }

    ResolvedProgram program_;
    std::vector<char *> argv_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

// The intermediate's exit status is the errno value of its spawn, 0 on success.
std::string spawnFailure(pid_t intermediate)
{
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0) {
        if (errno != EINTR)
            return std::strerror(errno);
    }
    if (!WIFEXITED(status))
        return "the starting process was ended by a signal";
    // An exit status keeps eight bits, enough for Linux errno values: ENOENT leaves the child as 2
    // and becomes its message here.
    if (WEXITSTATUS(status) != 0)
        return std::strerror(WEXITSTATUS(status));
    return "";
}

} // namespace

void spawnDetached(const ResolvedProgram &program, WindowStyle style)
{
    const SpawnSetup setup(program, style);
    const pid_t intermediate = fork();
    if (intermediate < 0)
        throw Error("cannot start " + program.program.string() + ": " + std::strerror(errno));
    // _exit skips the exit handlers and stream buffers inherited from the caller, which would
    // otherwise run or be flushed twice.
    if (intermediate == 0)
        _exit(setup.spawn());
    const std::string failure = spawnFailure(intermediate);
    if (!failure.empty())
        throw Error("cannot start " + program.program.string() + ": " + failure);
}

} // namespace platform
