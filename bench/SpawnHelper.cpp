// The second level of the restorer's floor: starts /bin/true, as the command
// stand-in starts SUBST, waits for it and ends.
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int main()
{
    char program[] = "/bin/true";
    char *argv[] = {program, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return 1;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && status == 0 ? 0 : 1;
}
