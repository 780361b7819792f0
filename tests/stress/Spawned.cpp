/*
 * Starts a child process and collects its exit status once. wait(), ended() and kill() share pid_,
 * status_ and reaped_: whichever call collects the status first sets reaped_, and later calls
 * answer from the stored status without using the pid again.
 */
#include "tests/stress/Spawned.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char **environ;

namespace stress {

Spawned::Spawned(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
}

Spawned::~Spawned()
{
    if (!reaped_)
        kill();
}

int Spawned::wait()
{
    while (!reaped_) {
        // A signal can interrupt the blocking call, so EINTR just goes round again.
        if (::waitpid(pid_, &status_, 0) == pid_)
            reaped_ = true;
        else if (errno != EINTR)
            throw std::runtime_error(std::string("cannot wait: ") + std::strerror(errno));
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool Spawned::ended()
{
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return reaped_;
}

void Spawned::kill()
{
    // Once reaped, the pid may belong to an unrelated process, so the signal goes out only before
    // that.
    if (!reaped_)
        ::kill(pid_, SIGKILL);
    wait();
}

} // namespace stress
