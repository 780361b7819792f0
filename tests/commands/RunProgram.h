#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace commands_testing {

struct Finished
{
    int status = -1; // the exit status, -1 when it did not exit normally
    std::string output;
    std::string errors;
};

// Runs `program` with `arguments` (without the program name), its standard output
// and error caught in files under `scratch`, and waits for it.
Finished runProgram(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                    const std::filesystem::path &scratch);

// Every path below `root`, links not followed, for proving what was created.
std::vector<std::filesystem::path> tree(const std::filesystem::path &root);

} // namespace commands_testing
