/*
 * Runs programs with their output sent to two files in a scratch folder. spawn() starts the child,
 * a waitpid reaps it, and collect() then turns the wait status and the files into a Finished and
 * removes the files. runProgram blocks, runProgramWithin kills at the bound, and RunningProgram
 * leaves the child running between calls. The file names are fixed, so two programs running at
 * once need different scratch folders.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char **environ;

namespace testing_support {

namespace {

pid_t spawn(const std::filesystem::path &program, const std::vector<std::string> &arguments,
            const std::filesystem::path &scratch)
{
    const std::filesystem::path output = scratch / "stdout.txt";
    const std::filesystem::path errors = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must stay unchanged until the spawn.
    // The null pointer ends the list.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        throw std::runtime_error("cannot run " + program.string());
    return pid;
}

// Call it only after the child is reaped, when it can write no more to the files.
Finished collect(int status, const std::filesystem::path &scratch)
{
    const std::filesystem::path output = scratch / "stdout.txt";
    const std::filesystem::path errors = scratch / "stderr.txt";
    Finished finished;
    // A child ended by a signal has no exit status and gets -1.
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.output = testing_support::readFile(output);
    finished.errors = testing_support::readFile(errors);
    std::filesystem::remove(output);
    std::filesystem::remove(errors);
    return finished;
}

} // namespace

Finished runProgram(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                    const std::filesystem::path &scratch)
{
    const pid_t pid = spawn(program, arguments, scratch);
    int status = 0;
    waitpid(pid, &status, 0);
    return collect(status, scratch);
}

std::optional<Finished> runProgramWithin(const std::filesystem::path &program,
                                         const std::vector<std::string> &arguments,
                                         const std::filesystem::path &scratch,
                                         std::chrono::seconds bound)
{
    const pid_t pid = spawn(program, arguments, scratch);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so the condition holds only once it is
    // reaped and status is filled in.
    const bool ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, bound);
    if (!ended) {
        kill(pid, SIGKILL);
        // SIGKILL alone leaves a zombie; this wait removes it.
        waitpid(pid, &status, 0);
        // The result is dropped; the call is for removing the two output files.
        collect(status, scratch);
        return std::nullopt;
    }
    return collect(status, scratch);
}

RunningProgram::RunningProgram(const std::filesystem::path &program,
                               const std::vector<std::string> &arguments,
                               const std::filesystem::path &scratch)
    : scratch_(scratch), pid_(spawn(program, arguments, scratch))
{}

RunningProgram::~RunningProgram()
{
    // After finish() has reaped the child, its pid may belong to another process and must not be
    // signalled.
    if (ended_)
        return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    collect(status, scratch_);
}

std::optional<Finished> RunningProgram::finish(std::chrono::seconds bound)
{
    int status = 0;
    // On a timeout the child is left running and ended_ stays false, so finish() can be called
    // again and the destructor still kills it.
    if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, bound))
        return std::nullopt;
    ended_ = true;
    return collect(status, scratch_);
}

std::set<std::filesystem::path> tree(const std::filesystem::path &root)
{
    std::set<std::filesystem::path> paths;
    // Links to folders are listed but not entered, and `root` itself is not in the set.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(entry.path());
    return paths;
}

} // namespace testing_support
