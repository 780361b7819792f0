// Runs PROGRAM [ARGS...], waits for it and prints on standard output, in KiB,
// what of it is resident as it ends; the program's own output goes to
// /dev/null.
//
// The kernel's own peak (ru_maxrss) is no measure for a program this small
// (bench/Resident.h), and Linux carries it across exec from the process the
// program was spawned from. So the program is traced only to be stopped on its
// way out, with its memory still mapped, and its resident pages are counted.
// A program of a few moments gives back hardly anything before it ends (the
// few pages of a spawned child's stack): what is resident then is its peak.
#include "bench/Resident.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(127);
        close(in);
        close(out);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    long resident = -1;
    int status = 0;
    // First stop: the exec. From there on the program is only stopped again on
    // its way out; signals it is sent reach it as they would untraced.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0 ||
        ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0)
        return 1;
    for (;;) {
        if (waitpid(pid, &status, 0) != pid)
            return 1;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int deliver = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            resident = bench::residentKiB(pid);
        else
            deliver = WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(long(deliver)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || resident < 0)
        return 1;
    std::printf("%ld\n", resident);
    return 0;
}
