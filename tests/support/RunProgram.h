#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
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

// Every path below `root`, links not followed, for proving what was created.
std::set<std::filesystem::path> tree(const std::filesystem::path &root);

} // namespace testing_support
