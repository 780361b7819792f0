/*
 * Starts programs with posix_spawn, times and reaps them from outside, and prints paired floor and
 * product figures. becomeObserver fills two CPU masks and then sets the flag that spawnMeasured
 * reads; until then children simply inherit the caller's affinity. start and peakMemory both spawn
 * through spawnMeasured, and runToExit and runToDone build on start. settle and runToDone wait for
 * any child at all, so a process begun with start has to be reaped before either is called, or its
 * status is lost to them.
 */
#include "bench/Measure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

cpu_set_t observerCpus;
cpu_set_t measuredCpus;
bool observing = false;

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// posix_spawn has no affinity of its own: the child takes the spawning
// thread's, so the observer lends it the measured CPUs for the one call.
pid_t spawnMeasured(std::vector<std::string> argv, const posix_spawn_file_actions_t *actions)
{
    // posix_spawn wants writable strings and a list closed by null. The pointers lead into this
    // function's own copy of argv, which must outlive the call.
    std::vector<char *> pointers;
    for (std::string &argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (observing && sched_setaffinity(0, sizeof measuredCpus, &measuredCpus) != 0)
        fail("cannot lend the measured CPUs");
    pid_t pid = 0;
    // The error comes back as the result, not in errno, which is why the throw below formats the
    // result itself instead of calling fail.
    const int result = posix_spawn(&pid, pointers[0], actions, nullptr, pointers.data(), environ);
    // Done before the result is looked at, so that a failed start also leaves the observer on its
    // own CPU.
    if (observing && sched_setaffinity(0, sizeof observerCpus, &observerCpus) != 0)
        fail("cannot return to the observer's CPU");
    if (result != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
    return pid;
}

// Interpolates linearly between the two sorted neighbours; an empty list gives 0. For 1, 2, 4, 8
// and q 0.25 the position is 0.75, so the result is 1 + (2 - 1) * 0.75 = 1.75.
double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double position = q * double(values.size() - 1);
    const auto below = std::size_t(position);
    // Held to the last index, since q = 1 or a single value has no neighbour above.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - double(below));
}

} // namespace

double now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

void becomeObserver()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        fail("cannot read the CPUs");
    if (CPU_COUNT(&allowed) < 2)
        throw std::runtime_error("the observer needs a CPU of its own beside the measured ones");
    // At least two CPUs are set by now, so the search ends. With CPUs 0 to 3 allowed, the observer
    // takes 3 and the measured programs get 0 to 2.
    int last = CPU_SETSIZE - 1;
    while (!CPU_ISSET(last, &allowed))
        --last;
    CPU_ZERO(&observerCpus);
    CPU_SET(last, &observerCpus);
    measuredCpus = allowed;
    CPU_CLR(last, &measuredCpus);
    if (sched_setaffinity(0, sizeof observerCpus, &observerCpus) != 0)
        fail("cannot keep to one CPU");
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        fail("cannot become the reaper of orphans");
    observing = true;
}

int start(const std::vector<std::string> &argv, int passedFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The duplicate does not inherit close-on-exec, so a descriptor opened with that flag still
    // reaches the program as 3.
    if (passedFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passedFd, 3);
    try {
        const pid_t pid = spawnMeasured(argv, &actions);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        throw;
    }
}

int exitWatch(int pid)
{
    // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        fail("cannot watch process " + std::to_string(pid));
    return fd;
}

Run reap(int pid, double startedAt)
{
    Run run;
    rusage usage{};
    while (wait4(pid, &run.status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail("cannot wait");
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

void settle()
{
    // Each status is dropped; only ECHILD, meaning no child is left, ends the wait normally.
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
    if (errno != ECHILD)
        fail("cannot wait for the orphans");
}

double runToDone(const std::vector<std::string> &argv)
{
    const double startedAt = now();
    const pid_t pid = start(argv);
    double doneAt = startedAt;
    // Does not decode as a normal exit, so the check at the end fails unless the started process
    // itself was reaped.
    int status = -1;
    for (;;) {
        int reaped = 0;
        const pid_t ended = wait(&reaped);
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended < 0)
            break;
        // Overwritten at each reap: if the program ends after 0.2 s and its orphan after 0.5 s,
        // the result is 0.5.
        doneAt = now();
        if (ended == pid)
            status = reaped;
    }
    if (errno != ECHILD)
        fail("cannot wait for " + argv[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed");
    return doneAt - startedAt;
}

long peakMemory(const std::vector<std::string> &argv)
{
    // Looked up beside the running executable, so the working directory does not matter.
    std::vector<std::string> launched = {
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "peak_launcher").string()};
    launched.insert(launched.end(), argv.begin(), argv.end());

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        fail("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    pid_t pid = 0;
    std::string output;
    try {
        pid = spawnMeasured(launched, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[0]);
        ::close(pipe[1]);
        throw;
    }
    // Our write end must be closed before reading, or read would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    char buffer[64];
    for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(count));
    ::close(pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        throw std::runtime_error(argv[0] + " failed under " + launched[0]);
    return std::stol(output);
}

double median(std::vector<double> values)
{
    return quantile(std::move(values), 0.5);
}

void report(const std::string &name, const std::vector<double> &floor,
            const std::vector<double> &product, const std::string &unit)
{
    std::vector<double> ratios;
    // Ratios are taken per round, up to the shorter list. Floors 2 and 4 with products 3 and 5
    // give 1.5 and 1.25, median 1.375, while the medians' own ratio would be 4 / 3.
    for (std::size_t i = 0; i < floor.size() && i < product.size(); ++i)
        ratios.push_back(product[i] / floor[i]);
    std::printf("%s\t%.6g\t%.6g\t%.4f\t%.4f\t%.4f\t%s\n", name.c_str(), median(floor),
                median(product), quantile(ratios, 0.5), quantile(ratios, 0.25),
                quantile(ratios, 0.75), unit.c_str());
    std::fflush(stdout);
}

} // namespace bench
