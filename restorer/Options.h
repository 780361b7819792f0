#pragma once

#include <variant>

// The restorer's command-line options, apart from its work at login.
namespace Options {

// What the restorer does when no option answered for itself: its usual
// restore, or (--follow) the restore and then the follow of the slots it
// skipped for a missing folder.
enum class Work { Restore, RestoreAndFollow };

// Answers --help, --version, --status, --last and --unpublish, takes --follow,
// and refuses anything else with a one-line message on standard error. Returns
// the exit status when the arguments asked for one of the answers (0, or 1 from
// --status, --last or --unpublish, 2 for a usage error), else the work to do.
std::variant<int, Work> RunOptions(int argc, char **argv);

} // namespace Options
