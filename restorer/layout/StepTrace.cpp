// Which code of a program one run executes. Usage: step_trace OUT PROGRAM [ARGUMENTS...]
// runs PROGRAM under ptrace, one instruction at a time, in every thread and in
// every child until the child executes another program, and writes to OUT each
// distinct address in PROGRAM's executable mapping in the order it first ran,
// in hexadecimal, one a line, as the program's symbols give it (for a
// position-independent program, less the address it was loaded at). Exits with PROGRAM's status.
// Slow (a system call per instruction): it serves restorer/layout/hot-functions, which is run by
// hand.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

namespace {

struct Range
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // What to subtract from an address in the mapping to get the symbols' one.
    std::uint64_t bias = 0;
};

// Whether `program` is position-independent (an ELF file of type ET_DYN).
bool positionIndependent(const char *program)
{
    std::ifstream file(program, std::ios::binary);
    unsigned char header[18] = {};
    file.read(reinterpret_cast<char *>(header), sizeof header);
    return file && header[16] == 3 && header[17] == 0;
}

// The executable mapping of `program` in process `pid`.
Range executableMapping(pid_t pid, const std::string &program)
{
    char real[4096];
    if (!realpath(program.c_str(), real))
        return {};
    Range code;
    std::uint64_t loadedAt = 0;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string span, permissions, offset, device, inode, path;
        fields >> span >> permissions >> offset >> device >> inode >> path;
        if (path != real)
            continue;
        const std::size_t dash = span.find('-');
        const std::uint64_t from = std::stoull(span.substr(0, dash), nullptr, 16);
        if (std::stoull(offset, nullptr, 16) == 0)
            loadedAt = from;
        if (permissions.find('x') != std::string::npos && code.from == code.to)
            code = {from, std::stoull(span.substr(dash + 1), nullptr, 16)};
    }
    if (positionIndependent(real))
        code.bias = loadedAt;
    return code;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "step_trace: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: step_trace OUT PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out)
        fail(argv[1]);
    const pid_t traced = fork();
    if (traced < 0)
        fail("fork");
    if (traced == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    if (waitpid(traced, &status, 0) != traced || !WIFSTOPPED(status))
        fail("the program did not start");
    ptrace(PTRACE_SETOPTIONS, traced, nullptr,
           PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC |
               PTRACE_O_EXITKILL);
    const Range code = executableMapping(traced, argv[2]);
    if (code.from == code.to)
        fail("no executable mapping of the program");
    std::unordered_set<std::uint64_t> seen;
    int exitStatus = 0;
    int running = 1;
    ptrace(PTRACE_SINGLESTEP, traced, nullptr, nullptr);
    while (running > 0) {
        const pid_t pid = waitpid(-1, &status, __WALL);
        if (pid < 0)
            fail("wait");
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            --running;
            if (pid == traced)
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        const int event = status >> 16;
        int signal = WSTOPSIG(status);
        if (event == PTRACE_EVENT_CLONE || event == PTRACE_EVENT_FORK ||
            event == PTRACE_EVENT_VFORK) {
            ++running;
            signal = 0;
        } else if (event == PTRACE_EVENT_EXEC) {
            // Another program now: what it runs is not this program's code.
            ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
            --running;
            continue;
        } else if (signal == SIGTRAP || signal == SIGSTOP) {
            user_regs_struct registers{};
            if (ptrace(PTRACE_GETREGS, pid, nullptr, &registers) == 0 &&
                registers.rip >= code.from && registers.rip < code.to &&
                seen.insert(registers.rip).second)
                std::fprintf(out, "%llx\n",
                             static_cast<unsigned long long>(registers.rip - code.bias));
            signal = 0;
        }
        ptrace(PTRACE_SINGLESTEP, pid, nullptr, reinterpret_cast<void *>(long(signal)));
    }
    if (std::fclose(out) != 0)
        fail(argv[1]);
    return exitStatus;
}
