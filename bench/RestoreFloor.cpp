// The restorer's floor: the least that a restore of ten two-level hidden
// commands costs, each making one link and, when a bookmarks file is named,
// publishing it there. Usage:
//   restore_floor STORE DRIVES FOLDER_ROOT [BOOKMARKS]   reads the store once,
//       empties BOOKMARKS of what an earlier login left (when anything is in
//       it), then starts, for slots 0 to 9, itself as the first level in a
//       session of its own with its three streams on /dev/null, as a hidden
//       command starts, and ends without waiting;
//   restore_floor --start LINK TARGET [BOOKMARKS]  (first level) starts the
//       second and ends;
//   restore_floor --link LINK TARGET [BOOKMARKS]   (second level) makes the
//       link, then adds it to BOOKMARKS.
// What posix_spawn is given is made once per process, the hidden streams
// copied from /dev/null opened once. A bookmarks file is replaced as one that
// holds a user's own bookmarks must be: under an exclusive lock of its folder,
// by a flushed file beside it that is renamed over it, the folder flushed
// after. Linked statically and using nothing but the C library, so that no
// program doing the same could start faster.
#include "bench/StaticFloor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

extern char **environ;

namespace {

struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// What a start is given, shown or hidden, made on its first use.
const SpawnSetup &setup(bool hidden)
{
    static SpawnSetup shown = [] {
        SpawnSetup made{};
        posix_spawn_file_actions_init(&made.actions);
        posix_spawnattr_init(&made.attributes);
        return made;
    }();
    static SpawnSetup concealed = [] {
        SpawnSetup made{};
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_init(&made.actions);
        posix_spawn_file_actions_adddup2(&made.actions, in, 0);
        posix_spawn_file_actions_adddup2(&made.actions, out, 1);
        posix_spawn_file_actions_adddup2(&made.actions, out, 2);
        posix_spawnattr_init(&made.attributes);
        posix_spawnattr_setflags(&made.attributes, POSIX_SPAWN_SETSID);
        return made;
    }();
    return hidden ? concealed : shown;
}

int spawnLevel(const char *self, const char *level, const char *link, const char *target,
               const char *bookmarks, bool hidden)
{
    char *argv[] = {const_cast<char *>(self),      const_cast<char *>(level),
                    const_cast<char *>(link),      const_cast<char *>(target),
                    const_cast<char *>(bookmarks), nullptr};
    const SpawnSetup &given = setup(hidden);
    pid_t pid = 0;
    return posix_spawn(&pid, self, &given.actions, &given.attributes, argv, environ) == 0 ? 0 : 1;
}

bool writeAll(int fd, const char *text, size_t size)
{
    while (size > 0) {
        const ssize_t count = write(fd, text, size);
        if (count <= 0)
            return false;
        text += count;
        size -= size_t(count);
    }
    return true;
}

// Replaces `file` by its text with `line` added, or emptied when `line` is
// null; an empty file that would stay empty is left alone.
int rewrite(const char *file, const char *line)
{
    char folder[4096];
    std::snprintf(folder, sizeof folder, "%s", file);
    *std::strrchr(folder, '/') = '\0';
    const int directory = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || flock(directory, LOCK_EX) != 0)
        return 1;
    static char text[65536];
    size_t size = 0;
    if (const int in = open(file, O_RDONLY | O_CLOEXEC); in >= 0) {
        for (ssize_t count; (count = read(in, text + size, sizeof text - size)) > 0;)
            size += size_t(count);
        close(in);
    }
    if (!line && size == 0) {
        close(directory);
        return 0;
    }
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", file);
    const int out = mkstemp(temporary);
    const bool written =
        out >= 0 && (!line || (writeAll(out, text, size) &&
                               writeAll(out, line, std::strlen(line)) && writeAll(out, "\n", 1)));
    const bool replaced = written && fsync(out) == 0 && close(out) == 0 &&
                          rename(temporary, file) == 0 && fsync(directory) == 0;
    close(directory);
    return replaced ? 0 : 1;
}

int makeLink(const char *link, const char *target, const char *bookmarks)
{
    if (symlink(target, link) != 0)
        return 1;
    if (!bookmarks)
        return 0;
    char line[8192];
    std::snprintf(line, sizeof line, "file://%s %c: %s", link, std::strrchr(link, '/')[1], target);
    return rewrite(bookmarks, line);
}

} // namespace

int main(int argc, char **argv)
{
    const bool level = argc >= 4 && argc <= 5 && argv[1][0] == '-';
    const char *bookmarks = level ? argv[4] : argc == 5 ? argv[4] : nullptr;
    if (level && std::strcmp(argv[1], "--link") == 0)
        return makeLink(argv[2], argv[3], bookmarks);
    if (level && std::strcmp(argv[1], "--start") == 0)
        return spawnLevel(argv[0], "--link", argv[2], argv[3], bookmarks, false);
    if (level || argc < 4 || argc > 5)
        return 2;
    if (!bench::readWhole(argv[1]) || (bookmarks && rewrite(bookmarks, nullptr) != 0))
        return 1;
    for (int slot = 0; slot < 10; ++slot) {
        const bench::SlotPaths paths = bench::slotPaths(argv[2], argv[3], slot);
        if (spawnLevel(argv[0], "--start", paths.link, paths.target, bookmarks, true) != 0)
            return 1;
    }
    return 0;
}
