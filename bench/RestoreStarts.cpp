// The floor of a restore that starts a program for every mapping: ten static
// starts of one level, each making one link. Usage:
//   restore_starts STORE DRIVES FOLDER_ROOT [BOOKMARKS]   reads the store once,
//       starts, for slots 0 to 9, itself with --link in a session of its own
//       with its three streams on /dev/null, as a hidden command starts; with
//       BOOKMARKS, then replaces that GTK bookmarks file once with the ten
//       slots' lines added; ends without waiting;
//   restore_starts --link LINK TARGET   makes the link.
// What posix_spawn is given is made once, the streams copied from /dev/null
// opened once. Linked statically and using nothing but the C library, so that
// no program doing the same could start faster.
#include "bench/StaticFloor.h"

#include <spawn.h>

extern char **environ;

namespace {

struct HiddenStart
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

HiddenStart hiddenStart()
{
    HiddenStart made{};
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_init(&made.actions);
    posix_spawn_file_actions_adddup2(&made.actions, in, 0);
    posix_spawn_file_actions_adddup2(&made.actions, out, 1);
    posix_spawn_file_actions_adddup2(&made.actions, out, 2);
    posix_spawnattr_init(&made.attributes);
    posix_spawnattr_setflags(&made.attributes, POSIX_SPAWN_SETSID);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--link") == 0)
        return symlink(argv[3], argv[2]) == 0 ? 0 : 1;
    if (argc < 4 || argc > 5 || !bench::readWhole(argv[1]))
        return argc < 4 || argc > 5 ? 2 : 1;
    const HiddenStart start = hiddenStart();
    for (int slot = 0; slot < 10; ++slot) {
        bench::SlotPaths paths = bench::slotPaths(argv[2], argv[3], slot);
        char link[] = "--link";
        char *arguments[] = {argv[0], link, paths.link, paths.target, nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &start.actions, &start.attributes, arguments, environ) != 0)
            return 1;
    }
    return argc == 5 && !bench::addBookmarks(argv[4], argv[2]) ? 1 : 0;
}
