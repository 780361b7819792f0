#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

struct Finished
{
    int status = -1; // the exit status, -1 when it did not exit normally
    std::string output;
    std::string errors;
};

// Runs `program` with `arguments` (without the program name) and no standard
// input, its standard output and error caught in files under `scratch`, and waits
// for it. Throws std::runtime_error when it cannot be started.
Finished runProgram(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                    const std::filesystem::path &scratch);

// runProgram with a bound: a program that has not ended after `bound` is killed
// and nullopt returned. A guard against a hang, far above any normal run, never a
// measure of speed.
std::optional<Finished> runProgramWithin(const std::filesystem::path &program,
                                         const std::vector<std::string> &arguments,
                                         const std::filesystem::path &scratch,
                                         std::chrono::seconds bound);

// A program started as runProgram starts it and left to run: for a program
// that stays, such as a follower. One that still runs when the object goes is
// killed and reaped.
class RunningProgram
{
public:
    RunningProgram(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                   const std::filesystem::path &scratch);
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the end of the program, up to `bound` (a guard against a hang,
    // never a measure of speed); nullopt when it has not ended by then, and it
    // is left running.
    std::optional<Finished> finish(std::chrono::seconds bound);

private:
    std::filesystem::path scratch_;
    pid_t pid_;
    bool ended_ = false;
};

// Every path below `root`, links not followed, for proving what was created.
std::set<std::filesystem::path> tree(const std::filesystem::path &root);

} // namespace testing_support
