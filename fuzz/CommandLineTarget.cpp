// The command-line splitter and the quoting that feeds it. Input: arguments
// separated by 0x01, and the whole input as one command line. Properties: every
// list of arguments, each quoted by quoteArgument and joined by blanks, splits
// back into exactly that list; and whatever a line splits into splits the same
// once requoted, so quoting never changes what a program is given.
#include "fuzz/Property.h"
#include "platform/programs/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using fuzzing::require;
using platform::quoteArgument;
using platform::splitCommandLine;

namespace {

constexpr std::size_t MaxArguments = 64;

std::string joined(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += quoteArgument(argument);
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);

    std::vector<std::string> arguments;
    for (const std::string_view argument : fuzzing::fields(input, MaxArguments))
        arguments.emplace_back(argument);
    require(splitCommandLine(joined(arguments)) == arguments,
            "quoted arguments do not split back into themselves");

    const std::vector<std::string> words = splitCommandLine(input);
    require(splitCommandLine(input) == words, "a line splits differently the second time");
    require(splitCommandLine(joined(words)) == words, "requoting the words of a line changes them");
    return 0;
}
