#pragma once

#include <optional>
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

// One SUBST command carried out in this process as the program carries it out,
// for a caller that runs several in a row and publishes the places once after
// them: the same refusals and failures, reported as the program reports them,
// a listing written to standard output, but no places published and the
// caller's reporter left alone. Returns the message the command refused or
// failed with (the empty string when writing its listing failed), nullopt
// when it was done.
std::optional<std::string> runSubstHere(const std::vector<std::string> &arguments);

} // namespace platform
