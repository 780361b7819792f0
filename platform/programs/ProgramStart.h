#pragma once

#include "platform/programs/WindowStyle.h"

#include <functional>
#include <string_view>

namespace platform {

// Starts a command line and returns at once, without waiting. The line is split
// by splitCommandLine; its first word names the program: "command.com", "SUBST"
// and "explorer.exe" (case-insensitive) are the project's stand-ins and the file
// manager, any other name is a path or is looked up on PATH. A line that is as a
// whole the path of an existing program starts that program. The program runs in
// a session of its own, never through a shell, and leaves no zombie behind.
// Throws platform::Error when the program cannot be found or started.
void startProgram(std::string_view commandLine, WindowStyle style);

// The seam for tests: replaces what startProgram does and returns what it did
// before. An empty function puts back the real start.
using ProgramStarter = std::function<void(std::string_view commandLine, WindowStyle style)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

} // namespace platform
