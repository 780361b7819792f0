/*
 * Resolves a command line into a program and its words, drops the leading program word, and runs
 * the program on the rest, handing back the finished run's result.
 */
#include "tests/hostile/RunLine.h"

#include "platform/programs/ProgramResolve.h"

#include <vector>

namespace hostile {

testing_support::Finished runLine(std::string_view line, const std::filesystem::path &scratch)
{
    const platform::ResolvedProgram program = platform::resolveCommandLine(line);
    // The resolved words start with the program itself.
    const std::vector<std::string> arguments(program.arguments.begin() + 1,
                                             program.arguments.end());
    return testing_support::runProgram(program.program, arguments, scratch);
}

} // namespace hostile
