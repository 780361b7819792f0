#pragma once

#include <string>
#include <vector>

namespace platform {

// The whole SUBST program: carries out `arguments` (those after the program's
// name) on the drives folder, writes a listing to standard output, reports a
// refusal or failure on standard error and in the system log, and returns the
// exit status: 0 when done, 1 otherwise. The `subst` stand-in is this function;
// the command interpreter stand-in runs it in its own process when its command
// is this SUBST, so that both behave alike in every detail.
int runSubstProgram(const std::vector<std::string> &arguments);

} // namespace platform
