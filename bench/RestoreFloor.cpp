// The restorer's floor: the least that ten two-level hidden commands cost, each
// making one link and, when a bookmarks file is named, publishing it there.
// Usage:
//   restore_floor DRIVES FOLDER_ROOT [BOOKMARKS]   empties BOOKMARKS of what an
//       earlier login left (when anything is in it), then starts, for slots 0
//       to 9, itself as the first level in a session of its own with its three
//       streams on /dev/null, as a hidden command starts, and ends without
//       waiting;
//   restore_floor --start LINK TARGET [BOOKMARKS]  (first level) starts the
//       second and ends;
//   restore_floor --link LINK TARGET [BOOKMARKS]   (second level) makes the
//       link, then adds it to BOOKMARKS.
// A bookmarks file is replaced as one that holds a user's own bookmarks must
// be: under an exclusive lock of its folder, by a flushed file beside it that
// is renamed over it, the folder flushed after. Linked statically and using
// nothing but the C library, so that no program doing the same could start
// faster.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

extern char **environ;

namespace {

int spawnLevel(const char *self, const char *level, const char *link, const char *target,
               const char *bookmarks, bool hidden)
{
    char *argv[] = {const_cast<char *>(self),      const_cast<char *>(level),
                    const_cast<char *>(link),      const_cast<char *>(target),
                    const_cast<char *>(bookmarks), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (hidden) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    pid_t pid = 0;
    const int result = posix_spawn(&pid, self, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? 0 : 1;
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
    const char *bookmarks = level ? argv[4] : argc == 4 ? argv[3] : nullptr;
    if (level && std::strcmp(argv[1], "--link") == 0)
        return makeLink(argv[2], argv[3], bookmarks);
    if (level && std::strcmp(argv[1], "--start") == 0)
        return spawnLevel(argv[0], "--link", argv[2], argv[3], bookmarks, false);
    if (level || argc < 3 || argc > 4)
        return 2;
    if (bookmarks && rewrite(bookmarks, nullptr) != 0)
        return 1;
    for (int slot = 0; slot < 10; ++slot) {
        char link[4096];
        char target[4096];
        std::snprintf(link, sizeof link, "%s/%c:", argv[1], 'A' + slot);
        std::snprintf(target, sizeof target, "%s/folder%d", argv[2], slot);
        if (spawnLevel(argv[0], "--start", link, target, bookmarks, true) != 0)
            return 1;
    }
    return 0;
}
