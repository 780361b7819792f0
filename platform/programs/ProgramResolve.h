#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A program ready to be started: the file to execute and its whole argument
// vector, the program's own name first.
struct ResolvedProgram
{
    std::filesystem::path program;
    std::vector<std::string> arguments;
    // The program shows the drives folder, which the start creates first when it
    // is missing; resolving alone changes nothing.
    bool opensDrivesFolder = false;
    bool operator==(const ResolvedProgram &) const = default;
};

// Resolves a command already split into words, the program word first. The words
// "command.com", "SUBST" and "subst.exe" (in any case) name the project's
// stand-ins; "explorer.exe" opens the drives folder in the desktop's file manager, with the rest of
// the words dropped; a word holding '/' is the path of the program; any other word is looked up on
// PATH. Throws platform::Error when there is no word or no executable file is found.
ResolvedProgram resolveProgram(const std::vector<std::string> &words);

// Resolves a whole command line: a line that is itself the absolute path of an
// executable file names that program, started without arguments, so an
// unquoted path with blanks works; any other line is split by splitCommandLine and
// resolved by resolveProgram. Throws platform::Error as resolveProgram does.
ResolvedProgram resolveCommandLine(std::string_view line);

} // namespace platform
