#include "tests/hostile/RunLine.h"

#include "platform/ProgramResolve.h"
#include "tests/support/TempEnvironment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace hostile {

Finished runLine(std::string_view line, const std::filesystem::path &scratch)
{
    const platform::ResolvedProgram program = platform::resolveCommandLine(line);
    std::vector<std::string> arguments = program.arguments;
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::filesystem::path errors = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Finished finished;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    finished.errors = testing_support::readFile(errors);
    std::filesystem::remove(errors);
    return finished;
}

std::set<std::filesystem::path> tree(const std::filesystem::path &root)
{
    std::set<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(entry.path());
    return paths;
}

} // namespace hostile
