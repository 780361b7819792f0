// The SUBST stand-in: "subst" lists the mappings, "subst X: FOLDER" maps,
// "subst X: /D" unmaps, each a symbolic link in the drives folder.

#include "platform/drives/Subst.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/SystemLog.h"
#include "platform/drives/DrivesFolder.h"

#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

const char *const ProgramName = "subst";

} // namespace

int main(int argc, char **argv)
{
    // What fails after the mapping itself (publishing it as a place) cannot fail
    // the command; it goes where the command's own failures go.
    platform::setReporter(
        [](std::string_view message) { platform::reportFailure(ProgramName, message); });
    const auto parsed =
        platform::parseSubstArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::string *message = std::get_if<std::string>(&parsed)) {
        platform::reportFailure(ProgramName, *message);
        return 1;
    }
    try {
        platform::runSubst(std::get<platform::SubstRequest>(parsed), platform::ensureDrivesFolder(),
                           std::cout);
    } catch (const platform::Error &error) {
        platform::reportFailure(ProgramName, error.what());
        return 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
