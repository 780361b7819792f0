/*
 * Splits a Windows-style command line into arguments and quotes one argument so that it survives
 * that splitting. The splitter moves a single index forward through the line, and every branch
 * leaves it past what it consumed. The quoter escapes what the splitter reads as syntax, so the
 * two must change together.
 */
#include "platform/programs/CommandLine.h"

#include "platform/Ascii.h"

namespace platform {

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && isAsciiBlank(line[i]))
            ++i;
        if (i == n)
            break;
        std::string argument;
        bool inQuotes = false;
        while (i < n && (inQuotes || !isAsciiBlank(line[i]))) {
            const char c = line[i];
            if (c == '\\') {
                std::size_t backslashes = 0;
                while (i < n && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote, consumed
                // here; two give one backslash and leave the quote for the next pass to treat as
                // special.
                if (i < n && line[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (c == '"') {
                if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    // Quotes may open or close in mid-argument; one left open runs to the end of
                    // the line.
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                // A run of plain characters goes in at once: a folder is most of a line.
                std::size_t end = i + 1;
                while (end < n && line[end] != '\\' && line[end] != '"' &&
                       (inQuotes || !isAsciiBlank(line[end])))
                    ++end;
                argument.append(line.substr(i, end - i));
                i = end;
            }
        }
        // Pushed even when empty, so that a pair of quotes standing alone yields an empty
        // argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::string quoteArgument(std::string_view argument)
{
    // An empty argument needs quotes, or the splitter would see nothing there.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: there they are doubled, and
        // one more escapes the quote itself.
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows them, so they are doubled too.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

} // namespace platform
