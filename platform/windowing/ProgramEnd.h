#pragma once

#include <functional>

namespace windowing {

// Ends the program at once with `status`: every window goes, and no further
// handler runs, neither unload handlers nor anything queued. Returns only when a
// test has replaced the ending through setProgramEnder.
void EndProgram(int status = 0);

// The seam for tests: replaces what ends the process once the windows are gone,
// and returns the previous replacement. An empty function puts back the real end.
using ProgramEnder = std::function<void(int status)>;
ProgramEnder setProgramEnder(ProgramEnder ender);

} // namespace windowing
