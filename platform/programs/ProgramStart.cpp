#include "platform/programs/ProgramStart.h"

#include "platform/programs/ProgramResolve.h"
#include "platform/programs/Spawn.h"

#include <utility>

namespace platform {

namespace {

ProgramStarter &replacedStarter()
{
    static ProgramStarter starter;
    return starter;
}

} // namespace

void startProgram(std::string_view commandLine, WindowStyle style)
{
    if (const ProgramStarter &starter = replacedStarter())
        starter(commandLine, style);
    else
        spawnDetached(resolveCommandLine(commandLine), style);
}

ProgramStarter setProgramStarter(ProgramStarter starter)
{
    return std::exchange(replacedStarter(), std::move(starter));
}

} // namespace platform
