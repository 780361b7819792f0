/*
 * Checks a command line in two passes: the first refuses it at its first unknown argument, the
 * second picks one option to answer.
 */
#include "platform/ProgramOptions.h"

#include <algorithm>

namespace platform {

std::variant<std::string, UsageError> readProgramOptions(const std::vector<std::string> &arguments,
                                                         const std::vector<std::string> &options)
{
    for (const std::string &argument : arguments) {
        if (std::find(options.begin(), options.end(), argument) != options.end())
            continue;
        if (argument.starts_with("-"))
            return UsageError{"認識できないオプション '" + argument + "' です"};
        return UsageError{"余分な引数 '" + argument + "' があります"};
    }
    // The list's order decides: with options --help, --version, the arguments "--version --help"
    // give "--help".
    for (const std::string &option : options) {
        if (std::find(arguments.begin(), arguments.end(), option) != arguments.end())
            return option;
    }
    return std::string();
}

} // namespace platform
