#pragma once

#include "platform/programs/ProgramResolve.h"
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

// Carries out a resolved program in the caller's own process instead of starting
// it: returns true when it has, false to have it started.
using RunHere = std::function<bool(const ResolvedProgram &program)>;

// startProgram, except that a program that `runHere` carries out is not
// started; true when it ran here. With a starter replaced for a test, the
// starter gets the line as from startProgram, `runHere` is not asked, and the
// answer is false. Throws platform::Error as startProgram does, and whatever
// `runHere` throws.
bool startOrRunHere(std::string_view commandLine, WindowStyle style, const RunHere &runHere);

// The seam for tests: replaces what startProgram does and returns what it did
// before. An empty function puts back the real start.
using ProgramStarter = std::function<void(std::string_view commandLine, WindowStyle style)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

} // namespace platform
