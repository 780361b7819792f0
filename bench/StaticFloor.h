#pragma once

// What the restorer's static floors share; they use the C library alone.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

// The least a program can do to take in a store: read it to its end, 64 KiB at
// a time, into a buffer of its own.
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

// Slot `slot`'s link in the drives folder and the folder it leads to, as the
// benchmark lays them out: DRIVES/<letter>: and FOLDER_ROOT/folder<slot>.
struct SlotPaths
{
    char link[4096];
    char target[4096];
};

inline SlotPaths slotPaths(const char *drives, const char *folderRoot, int slot)
{
    SlotPaths paths;
    std::snprintf(paths.link, sizeof paths.link, "%s/%c:", drives, 'A' + slot);
    std::snprintf(paths.target, sizeof paths.target, "%s/folder%d", folderRoot, slot);
    return paths;
}

} // namespace bench
