/*
 * Starts command lines, either through a replacement function, when one is set, or by resolving
 * the line and spawning the program. Both entry points ask for the replacement first, so with one
 * set nothing is resolved or spawned here.
 */
#include "platform/programs/ProgramStart.h"

#include "platform/DrivesFolder.h"
#include "platform/programs/ProgramResolve.h"
#include "platform/programs/Spawn.h"

#include <utility>

namespace platform {

namespace {

ProgramStarter &replacedStarter()
{
    // An empty function tests false, which selects the real start.
    static ProgramStarter starter;
    return starter;
}

void start(const ResolvedProgram &program, WindowStyle style)
{
    if (program.opensDrivesFolder)
        ensureDrivesFolder();
    spawnDetached(program, style);
}

} // namespace

void startProgram(std::string_view commandLine, WindowStyle style)
{
    if (const ProgramStarter &starter = replacedStarter())
        starter(commandLine, style);
    else
        start(resolveCommandLine(commandLine), style);
}

bool startOrRunHere(std::string_view commandLine, WindowStyle style, const RunHere &runHere)
{
    if (const ProgramStarter &starter = replacedStarter()) {
        starter(commandLine, style);
        return false;
    }
    const ResolvedProgram program = resolveCommandLine(commandLine);
    // Asked after resolving but before the drives folder is ensured or anything is spawned.
    if (runHere(program))
        return true;
    start(program, style);
    return false;
}

ProgramStarter setProgramStarter(ProgramStarter starter)
{
    return std::exchange(replacedStarter(), std::move(starter));
}

} // namespace platform
