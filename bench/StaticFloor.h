#pragma once

// What the restorer's static floors share; they use the C library alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// A file's whole text, read with one fstat and reads to its end into a buffer
// of its size. readText is false when the file cannot be opened or read.
struct Text
{
    char *data = nullptr;
    size_t size = 0;
};

inline bool readText(const char *path, Text &text)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status
    {};
    if (fd < 0 || fstat(fd, &status) != 0)
        return false;
    text.data = static_cast<char *>(std::malloc(size_t(status.st_size) + 1));
    ssize_t count = 1;
    while (text.data && count > 0 && text.size <= size_t(status.st_size)) {
        count = read(fd, text.data + text.size, size_t(status.st_size) + 1 - text.size);
        text.size += count > 0 ? size_t(count) : 0;
    }
    close(fd);
    return text.data && count >= 0;
}

inline bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t count = write(fd, data, size);
        if (count <= 0)
            return false;
        data += count;
        size -= size_t(count);
    }
    return true;
}

// Replaces `path` durably by the concatenation of `parts`, as a file that other
// programs also write must be replaced: under an exclusive lock of its folder,
// by a file beside it, written and flushed, renamed over it, the folder flushed.
struct Part
{
    const char *data;
    size_t size;
};

inline bool replaceDurably(const char *path, const Part *parts, int count)
{
    char folder[4096];
    std::snprintf(folder, sizeof folder, "%s", path);
    *std::strrchr(folder, '/') = '\0';
    const int directory = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || flock(directory, LOCK_EX) != 0)
        return false;
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    const int out = mkstemp(temporary);
    bool written = out >= 0;
    for (int part = 0; written && part < count; ++part)
        written = writeAll(out, parts[part].data, parts[part].size);
    const bool replaced = written && fsync(out) == 0 && close(out) == 0 &&
                          rename(temporary, path) == 0 && fsync(directory) == 0;
    close(directory);
    return replaced;
}

// The GTK bookmarks lines of the ten slots' drives, "file://DRIVES/A: A: folder0"
// and on, each ended by a line end, into `lines`; returns their length.
inline size_t bookmarkLines(const char *drives, char *lines, size_t room)
{
    size_t size = 0;
    for (int slot = 0; slot < 10 && size < room; ++slot)
        size += size_t(std::snprintf(lines + size, room - size, "file://%s/%c: %c: folder%d\n",
                                     drives, 'A' + slot, 'A' + slot, slot));
    return size;
}

// Replaces the GTK bookmarks file `path` once, with the ten slots' lines added.
inline bool addBookmarks(const char *path, const char *drives)
{
    Text text;
    if (!readText(path, text))
        return false;
    char lines[10 * 4200];
    const Part parts[] = {{text.data, text.size},
                          {lines, bookmarkLines(drives, lines, sizeof lines)}};
    const bool replaced = replaceDurably(path, parts, 2);
    std::free(text.data);
    return replaced;
}

} // namespace bench
