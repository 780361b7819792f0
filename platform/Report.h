#pragma once

#include <functional>
#include <string_view>

namespace platform {

// A failure that an operation cannot hand back to its caller (the caller of a
// profile write sees only its flag; a started program that cannot be watched runs
// all the same) goes to the program's reporter, which the program's main chooses.
// Without one, the message goes to standard error as it is.
using Reporter = std::function<void(std::string_view message)>;

// Replaces the reporter and returns the one before. An empty function puts back
// standard error.
Reporter setReporter(Reporter reporter);

void report(std::string_view message);

} // namespace platform
