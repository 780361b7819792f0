#pragma once

#include "platform/programs/ProgramResolve.h"
#include "platform/programs/WindowStyle.h"

namespace platform {

// Starts `program` in a session of its own with default signal handling and an
// empty signal mask, never through a shell, and returns without waiting. Hidden
// puts all three standard streams on /dev/null; Normal only standard input. The
// program is reaped as soon as it ends by the one thread that reaps every program
// started here, so it never stays a zombie of the caller. Throws platform::Error
// with the system's reason when it cannot be started.
void spawnDetached(const ResolvedProgram &program, WindowStyle style);

} // namespace platform
