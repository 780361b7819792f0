#pragma once

#include <string>
#include <vector>

// Whole-process measurements, taken from outside the measured program. The
// observer keeps to one CPU of its own and only ever blocks (wait4, poll, read):
// the measured programs run on the other CPUs without it taking turns beside them.
namespace bench {

struct Run
{
    double seconds = 0; // from just before the spawn to the moment it was reaped
    long peakKiB = 0;   // ru_maxrss, or what the caller counted instead (bench/Resident.h)
    int status = -1;    // as waitpid reports it
};

// Seconds on the monotonic clock.
double now();

// Keeps this process to the last CPU it may run on and leaves the others to the
// programs that start() starts; makes it the reaper of their orphans, so that
// settle() can wait for everything a measured program left running. Throws
// std::runtime_error when there is only one CPU.
void becomeObserver();

// Starts `argv` on the measured CPUs with standard input and output on
// /dev/null and, when `passedFd` is not -1, that descriptor as its descriptor 3.
// Returns its pid; throws std::runtime_error when it cannot be started.
int start(const std::vector<std::string> &argv, int passedFd = -1);

// A descriptor that becomes readable when process `pid` ends (its pidfd).
// Throws std::runtime_error when there is none.
int exitWatch(int pid);

// Waits for `pid` and returns what wait4 reports; `startedAt` is now() taken
// just before start().
Run reap(int pid, double startedAt);

// Starts `argv`, waits for it, and measures it. Throws when it fails.
Run runToExit(const std::vector<std::string> &argv);

// Waits until every process that a measured program left behind has ended.
void settle();

// Starts `argv` and waits until it and every process it started have ended:
// the seconds from just before the start to the last of them reaped, as the
// reaper of their orphans (becomeObserver). Throws std::runtime_error when
// `argv` fails.
double runToDone(const std::vector<std::string> &argv);

// The peak resident memory of `argv` run to its end, in KiB, as peak_launcher
// counts it: what is resident as the program ends. Throws std::runtime_error
// when it fails.
long peakMemory(const std::vector<std::string> &argv);

double median(std::vector<double> values);

// One line of the report that bench/run reads, from one figure per round of the
// floor and of the product (paired by index, A B A B ... in one run): the name,
// both medians, the median of the rounds' ratios product / floor, that ratio's
// first and third quartile, and the unit, separated by tabs.
void report(const std::string &name, const std::vector<double> &floor,
            const std::vector<double> &product, const std::string &unit);

} // namespace bench
