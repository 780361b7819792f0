#pragma once

// The least a program can do to take in a store: read it to its end, 64 KiB at
// a time, into a buffer of its own. For the restorer's static floors, which use
// the C library alone.
#include <fcntl.h>
#include <unistd.h>

namespace bench {

inline bool readWhole(const char *path)
{
    static char buffer[65536];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
    }
    close(fd);
    return count == 0;
}

} // namespace bench
