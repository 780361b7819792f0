// The restorer's floor: what starting ten two-level commands costs at the least.
// Usage: spawn_floor HELPER [--reap]. Starts HELPER ten times with posix_spawn
// and ends; with --reap it first waits for all ten, so that it ends only when
// every command and its child have run.
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const bool reap = argc > 2 && std::strcmp(argv[2], "--reap") == 0;
    char *helperArgv[] = {argv[1], nullptr};
    pid_t children[10] = {};
    for (pid_t &child : children) {
        if (posix_spawn(&child, argv[1], nullptr, nullptr, helperArgv, environ) != 0)
            return 1;
    }
    if (reap) {
        for (const pid_t child : children) {
            int status = 0;
            if (waitpid(child, &status, 0) != child || status != 0)
                return 1;
        }
    }
    return 0;
}
