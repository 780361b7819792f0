#pragma once

#include <string>
#include <vector>

// Whole-process measurements, taken from outside the measured program.
namespace bench {

struct Run
{
    double seconds = 0; // from just before the spawn to the moment it was reaped
    long peakKiB = 0;   // ru_maxrss: at least the benchmark's own size (see peakMemory)
    int status = -1;    // as waitpid reports it
};

// Seconds on the monotonic clock.
double now();

// Starts `argv` with standard input and output on /dev/null. Returns its pid;
// throws std::runtime_error when it cannot be started.
int start(const std::vector<std::string> &argv);

// Waits for `pid` and returns what wait4 reports; `startedAt` is now() taken
// just before start().
Run reap(int pid, double startedAt);

// Starts `argv`, waits for it, and measures it.
Run runToExit(const std::vector<std::string> &argv);

// The peak resident memory of `argv` run to its end, in KiB. Linux carries a
// process's peak across exec from the process it was spawned from, so a program
// smaller than this benchmark is started through the small peak_launcher beside
// it. Throws std::runtime_error when it fails.
long peakMemory(const std::vector<std::string> &argv);

double median(std::vector<double> values);

// One line of the report that bench/run reads: a name, the floor's median, the
// product's median and the unit, separated by tabs.
void report(const std::string &name, double floor, double product, const std::string &unit);

} // namespace bench
