#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A command line that the program does not take, with the one-line reason.
struct UsageError
{
    std::string message;
};

// Reads a program's arguments (without its name) against the long options it
// answers, such as "--help". Every argument must be one of them; the result is
// the first of `options` that was given, in the order of `options` (so "--help"
// listed first wins over the rest, as GNU programs do), or the empty string when
// there are no arguments. Anything else is a UsageError naming the first
// argument that is not an option of the program. Pure.
std::variant<std::string, UsageError> readProgramOptions(const std::vector<std::string> &arguments,
                                                         const std::vector<std::string> &options);

} // namespace platform
