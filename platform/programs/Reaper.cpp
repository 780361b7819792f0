#include "platform/programs/Reaper.h"

#include "platform/ProcessDescriptor.h"
#include "platform/Report.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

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
        const int fd = openProcessDescriptor(pid);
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

// SIGCHLD ignored, or SA_NOCLDWAIT set: the kernel then reaps this process's
// children itself the moment they end, and there is nothing left to wait for.
bool childrenReapedBySystem()
{
    struct sigaction action
    {};
    return sigaction(SIGCHLD, nullptr, &action) == 0 &&
           (action.sa_handler == SIG_IGN || (action.sa_flags & SA_NOCLDWAIT) != 0);
}

} // namespace

void reapWhenEnded(pid_t pid)
{
    if (childrenReapedBySystem())
        return;
    try {
        Reaper::instance().watch(pid);
    } catch (const std::system_error &error) {
        // The program runs all the same; only its exit status stays unclaimed
        // until this process ends.
        report("cannot watch process " + std::to_string(pid) + ": " + error.what());
    }
}

} // namespace platform
