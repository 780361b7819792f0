#include "bench/Measure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace bench {

double now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

int start(const std::vector<std::string> &argv)
{
    std::vector<std::string> copies = argv;
    std::vector<char *> pointers;
    for (std::string &argument : copies)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
    return pid;
}

Run reap(int pid, double startedAt)
{
    Run run;
    rusage usage{};
    while (wait4(pid, &run.status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot wait: ") + std::strerror(errno));
    }
    run.seconds = now() - startedAt;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

Run runToExit(const std::vector<std::string> &argv)
{
    const double startedAt = now();
    const Run run = reap(start(argv), startedAt);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
        throw std::runtime_error(argv[0] + " failed");
    return run;
}

long peakMemory(const std::vector<std::string> &argv)
{
    std::vector<std::string> launched = {
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "peak_launcher").string()};
    launched.insert(launched.end(), argv.begin(), argv.end());
    std::vector<char *> pointers;
    for (std::string &argument : launched)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    int pipe[2];
    if (::pipe(pipe) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string output;
    char buffer[64];
    for (ssize_t count; result == 0 && (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(count));
    ::close(pipe[0]);
    if (result != 0)
        throw std::runtime_error("cannot start " + launched[0] + ": " + std::strerror(result));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        throw std::runtime_error(argv[0] + " failed under " + launched[0]);
    return std::stol(output);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void report(const std::string &name, double floor, double product, const std::string &unit)
{
    std::printf("%s\t%.6g\t%.6g\t%s\n", name.c_str(), floor, product, unit.c_str());
    std::fflush(stdout);
}

} // namespace bench
