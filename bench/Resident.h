#pragma once

// What of a running process is resident, counted from its page tables. The
// kernel's own figures (ru_maxrss, VmHWM, VmRSS) are read from per-CPU counters
// that may lag by hundreds of KiB, which is as much as a small program's
// whole difference from its floor.
#include <cstdio>
#include <sys/types.h>

namespace bench {

// The Rss line of /proc/PID/smaps_rollup, in KiB; -1 when it cannot be read.
inline long residentKiB(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", int(pid));
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return -1;
    long kib = -1;
    char line[256];
    while (kib < 0 && std::fgets(line, sizeof line, file))
        std::sscanf(line, "Rss: %ld kB", &kib);
    std::fclose(file);
    return kib;
}

} // namespace bench
