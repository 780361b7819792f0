// The command interpreter stand-in: "command /c <program> [arguments...]". The
// command arrives already split into words; it is resolved as startProgram
// resolves a line and replaces this process. Nothing is interpreted: no pipes,
// redirections, '&', variables or built-ins, every character is literal.
// Sorvane's own SUBST is run in this process instead: the same program code,
// without a second program start for every mapping.

#include "platform/PlatformError.h"
#include "platform/SystemLog.h"
#include "platform/drives/SubstProgram.h"
#include "platform/programs/ProgramResolve.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const ProgramName = "command";
const int UsageFailure = 1;
// As a shell answers a command it cannot find or run.
const int StartFailure = 127;

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || !platform::isRunSwitch(arguments.front())) {
        platform::reportFailure(ProgramName, "usage: command /c <program> [arguments...]");
        return UsageFailure;
    }
    const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
    if (words.empty()) {
        platform::reportFailure(ProgramName, "no command after /c");
        return UsageFailure;
    }
    try {
        const platform::ResolvedProgram program = platform::resolveProgram(words);
        if (platform::isOwnSubst(program))
            return platform::runSubstProgram(
                std::vector<std::string>(program.arguments.begin() + 1, program.arguments.end()));
        std::vector<char *> programArguments;
        std::vector<std::string> storage = program.arguments;
        for (std::string &argument : storage)
            programArguments.push_back(argument.data());
        programArguments.push_back(nullptr);
        execv(program.program.c_str(), programArguments.data());
        platform::reportFailure(ProgramName, "cannot start " + program.program.string() + ": " +
                                                 std::strerror(errno));
    } catch (const platform::Error &error) {
        platform::reportFailure(ProgramName, error.what());
    }
    return StartFailure;
}
