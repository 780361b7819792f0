// The restorer's floor: the least that ten two-level hidden commands cost, each
// making one link. Usage:
//   restore_floor DRIVES FOLDER_ROOT   starts, for slots 0 to 9, itself as the
//       first level in a session of its own with its three streams on /dev/null,
//       as a hidden command starts, and ends without waiting;
//   restore_floor --start LINK TARGET  (first level) starts the second and ends;
//   restore_floor --link LINK TARGET   (second level) makes the link.
// Linked statically and using nothing but the C library, so that no program
// doing the same could start faster.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace {

int spawnLevel(const char *self, const char *level, const char *link, const char *target,
               bool hidden)
{
    char *argv[] = {const_cast<char *>(self), const_cast<char *>(level), const_cast<char *>(link),
                    const_cast<char *>(target), nullptr};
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--link") == 0)
        return symlink(argv[3], argv[2]) == 0 ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--start") == 0)
        return spawnLevel(argv[0], "--link", argv[2], argv[3], false);
    if (argc != 3)
        return 2;
    for (int slot = 0; slot < 10; ++slot) {
        char link[4096];
        char target[4096];
        std::snprintf(link, sizeof link, "%s/%c:", argv[1], 'A' + slot);
        std::snprintf(target, sizeof target, "%s/folder%d", argv[2], slot);
        if (spawnLevel(argv[0], "--start", link, target, true) != 0)
            return 1;
    }
    return 0;
}
