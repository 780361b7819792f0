#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace hostile {

struct Finished
{
    int status = -1; // the exit status, -1 when it did not exit normally
    std::string errors;
};

// Runs a command line as startProgram would start it (resolved the same way, no
// shell), but waits for it, with its standard error caught in a file under
// `scratch`, so that a test sees the whole effect of a started command.
Finished runLine(std::string_view line, const std::filesystem::path &scratch);

// Every path below `root`, links not followed, for proving what was created.
std::set<std::filesystem::path> tree(const std::filesystem::path &root);

} // namespace hostile
