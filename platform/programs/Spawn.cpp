#include "platform/programs/Spawn.h"

#include "platform/PlatformError.h"
#include "platform/programs/Reaper.h"

#include <cerrno>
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

[[noreturn]] void failToPrepare(const char *what, int error)
{
    throw Error("cannot prepare " + std::string(what) +
                    " of started programs: " + std::strerror(error),
                Error::Kind::ProgramNotStartable);
}

void check(int result, const char *what)
{
    if (result != 0)
        failToPrepare(what, result);
}

int openNullDevice(int flags)
{
    const int fd = open(NullDevice, flags | O_CLOEXEC);
    if (fd < 0)
        failToPrepare("the standard streams", errno);
    return fd;
}

// What posix_spawn is given for every start of one window style. The starts of
// a style are all alike, so this is made once per process and kept: a restore
// starts ten programs, and every action added is checked against the
// descriptor limit by a system call. The child copies its streams with dup2
// from /dev/null descriptors opened once here, which costs it less than
// opening the device; they are close-on-exec, so only the copies reach the
// program.
class SpawnSettings
{
public:
    // Throws platform::Error when /dev/null cannot be opened or the settings
    // cannot be made.
    explicit SpawnSettings(WindowStyle style)
    {
        try {
            check(posix_spawn_file_actions_init(&actions_), "the standard streams");
            actionsReady_ = true;
            input_ = openNullDevice(O_RDONLY);
            check(posix_spawn_file_actions_adddup2(&actions_, input_, STDIN_FILENO),
                  "standard input");
            if (style == WindowStyle::Hidden) {
                output_ = openNullDevice(O_WRONLY);
                check(posix_spawn_file_actions_adddup2(&actions_, output_, STDOUT_FILENO),
                      "standard output");
                check(posix_spawn_file_actions_adddup2(&actions_, output_, STDERR_FILENO),
                      "standard error");
            }
            // Descriptors of the caller (the store's lock, a window system socket)
            // are none of the program's business.
            check(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1),
                  "the descriptors");

            check(posix_spawnattr_init(&attributes_), "the attributes");
            attributesReady_ = true;
            sigset_t none;
            sigemptyset(&none);
            sigset_t all;
            sigfillset(&all);
            check(posix_spawnattr_setsigmask(&attributes_, &none), "the signal mask");
            check(posix_spawnattr_setsigdefault(&attributes_, &all), "the signals");
            check(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID |
                                                             POSIX_SPAWN_SETSIGMASK |
                                                             POSIX_SPAWN_SETSIGDEF),
                  "the session");
        } catch (...) {
            release();
            throw;
        }
    }

    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    // The errno value of the spawn, 0 when the program runs as `pid`.
    int spawn(pid_t &pid, const char *program, char *const argv[]) const
    {
        return posix_spawn(&pid, program, &actions_, &attributes_, argv, environ);
    }

private:
    void release()
    {
        if (attributesReady_)
            posix_spawnattr_destroy(&attributes_);
        if (actionsReady_)
            posix_spawn_file_actions_destroy(&actions_);
        for (const int fd : {input_, output_})
            if (fd >= 0)
                close(fd);
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsReady_ = false;
    bool attributesReady_ = false;
    int input_ = -1;
    int output_ = -1;
};

// Made at the first start of the style and kept until the process ends, with
// the descriptors it holds. A failed making is tried again at the next start.
const SpawnSettings &settingsFor(WindowStyle style)
{
    if (style == WindowStyle::Hidden) {
        static const SpawnSettings *const hidden = new SpawnSettings(WindowStyle::Hidden);
        return *hidden;
    }
    static const SpawnSettings *const normal = new SpawnSettings(WindowStyle::Normal);
    return *normal;
}

} // namespace

void spawnDetached(const ResolvedProgram &program, WindowStyle style)
{
    const SpawnSettings &settings = settingsFor(style);
    std::vector<std::string> arguments = program.arguments;
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int error = settings.spawn(pid, program.program.c_str(), argv.data()); error != 0)
        throw Error("cannot start " + program.program.string() + ": " + std::strerror(error),
                    Error::Kind::ProgramNotStartable);
    reapWhenEnded(pid);
}

} // namespace platform
