#include "platform/drives/SubstProgram.h"

#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/SystemLog.h"
#include "platform/drives/DrivesFolder.h"
#include "platform/drives/Subst.h"

#include <iostream>
#include <variant>

namespace platform {

namespace {

const char *const ProgramName = "subst";
const int Failure = 1;

} // namespace

int runSubstProgram(const std::vector<std::string> &arguments)
{
    // What fails after the mapping itself (publishing it as a place) cannot fail
    // the command; it goes where the command's own failures go.
    setReporter([](std::string_view message) { reportFailure(ProgramName, message); });
    const auto parsed = parseSubstArguments(arguments);
    if (const std::string *message = std::get_if<std::string>(&parsed)) {
        reportFailure(ProgramName, *message);
        return Failure;
    }
    try {
        runSubst(std::get<SubstRequest>(parsed), ensureDrivesFolder(), std::cout);
    } catch (const Error &error) {
        reportFailure(ProgramName, error.what());
        return Failure;
    }
    std::cout.flush();
    return std::cout ? 0 : Failure;
}

} // namespace platform
