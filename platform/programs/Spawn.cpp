#include "platform/programs/Spawn.h"

#include "platform/PlatformError.h"
#include "platform/programs/Reaper.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

const char *const NullDevice = "/dev/null";

// Owns what posix_spawn needs for one program.
class SpawnSetup
{
public:
    SpawnSetup(const ResolvedProgram &program, WindowStyle style) : program_(program)
    {
        for (std::string &argument : program_.arguments)
            argv_.push_back(argument.data());
        argv_.push_back(nullptr);

        check(posix_spawn_file_actions_init(&actions_), "prepare the standard streams");
        actionsReady_ = true;
        check(posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, NullDevice, O_RDONLY, 0),
              "prepare standard input");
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
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        check(posix_spawnattr_setsigmask(&attributes_, &none), "prepare the signal mask");
        check(posix_spawnattr_setsigdefault(&attributes_, &all), "prepare the signals");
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

    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // The errno value of the spawn, 0 when the program runs as `pid`.
    int spawn(pid_t &pid) const
    {
        return posix_spawn(&pid, program_.program.c_str(), &actions_, &attributes_, argv_.data(),
                           environ);
    }

private:
    void check(int result, const char *what) const
    {
        if (result != 0)
            throw Error("cannot " + std::string(what) + " for " + program_.program.string() + ": " +
                            std::strerror(result),
                        Error::Kind::ProgramNotStartable);
    }

    ResolvedProgram program_;
    std::vector<char *> argv_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

} // namespace

void spawnDetached(const ResolvedProgram &program, WindowStyle style)
{
    const SpawnSetup setup(program, style);
    pid_t pid = 0;
    if (const int error = setup.spawn(pid); error != 0)
        throw Error("cannot start " + program.program.string() + ": " + std::strerror(error),
                    Error::Kind::ProgramNotStartable);
    reapWhenEnded(pid);
}

} // namespace platform
