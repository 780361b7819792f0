#include "platform/programs/Spawn.h"

#include "platform/PlatformError.h"
#include "platform/Report.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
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

// waitid's P_PIDFD, which the C library's headers here do not name yet.
constexpr auto ByPidfd = static_cast<idtype_t>(3);

// Reaps every program this process starts, all on one thread: it waits on the
// programs' pidfds and reaps each the moment it ends, so that none lingers as a
// zombie while the caller goes on at once. Only these children are waited for:
// children that other code starts and waits for are left alone, and no signal
// disposition of the process changes.
class Reaper
{
public:
    // Made on the first start and never destroyed: its thread runs until the
    // process ends. Throws std::system_error when it cannot be made.
    static Reaper &instance()
    {
        static Reaper *const reaper = new Reaper;
        return *reaper;
    }

    // Throws std::system_error when `pid` cannot be watched.
    void watch(pid_t pid)
    {
        // By syscall: this C library declares pidfd_open without C linkage.
        const int fd = int(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "pidfd_open");
        {
            const std::lock_guard lock(mutex_);
            added_.push_back(fd);
        }
        const std::uint64_t one = 1;
        while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

private:
    Reaper() : wake_(eventfd(0, EFD_CLOEXEC))
    {
        if (wake_ < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        std::vector<int> children; // their pidfds
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, {wake_, POLLIN, 0});
            for (const int child : children)
                fds.push_back({child, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            for (std::size_t i = children.size(); i > 0; --i) {
                if (fds[i].revents == 0)
                    continue;
                // By the pidfd, not the pid: should other code of the process
                // have reaped it already, its pid may name a new child by now.
                siginfo_t info{};
                while (waitid(ByPidfd, id_t(children[i - 1]), &info, WEXITED) < 0 &&
                       errno == EINTR) {
                }
                close(children[i - 1]);
                children.erase(children.begin() + std::ptrdiff_t(i - 1));
            }
            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                while (read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
                }
                const std::lock_guard lock(mutex_);
                children.insert(children.end(), added_.begin(), added_.end());
                added_.clear();
            }
        }
    }

    const int wake_;
    std::mutex mutex_;
    std::vector<int> added_;
};

void reapWhenEnded(pid_t pid)
{
    try {
        Reaper::instance().watch(pid);
    } catch (const std::system_error &error) {
        // The program runs all the same; only its exit status stays unclaimed
        // until this process ends.
        report("cannot watch process " + std::to_string(pid) + ": " + error.what());
    }
}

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
