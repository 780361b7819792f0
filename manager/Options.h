#pragma once

#include <optional>

// The manager's command-line options, answered before any window or display.
namespace Options {

// Answers --help and --version on standard output and refuses anything else with
// a one-line message on standard error. Returns the exit status when there were
// arguments (0, or 2 for a usage error), nullopt when there are none and the
// manager starts as usual.
std::optional<int> RunOptions(int argc, char **argv);

} // namespace Options
