#pragma once

#include <optional>

// The restorer's command-line options, apart from its work at login.
namespace Options {

// Answers --help, --version, --status and --unpublish, and refuses anything else
// with a one-line message on standard error. Returns the exit status when the
// arguments asked for one of these (0, or 1 from --status or --unpublish, 2 for
// a usage error),
// nullopt when there are none and the restorer does its usual work.
std::optional<int> RunOptions(int argc, char **argv);

} // namespace Options
