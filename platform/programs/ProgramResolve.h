#pragma once

#include <filesystem>
#include <optional>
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

// Whether `argument` is the command interpreter's switch that runs the command
// after it: "/c" or "/C".
bool isRunSwitch(std::string_view argument);

// Whether `program` is Sorvane's own SUBST stand-in. Throws platform::Error when
// the running program cannot be found, which the stand-ins are looked up beside.
bool isOwnSubst(const ResolvedProgram &program);

// When `program` is Sorvane's own command interpreter told to run a command that
// resolves to Sorvane's own SUBST ("command /c SUBST Z: /data"), the arguments
// that SUBST gets: those after its name ("Z:", "/data"). nullopt for any other
// program, and for a command that does not resolve, on which the interpreter
// itself fails when it is started. Throws as isOwnSubst does.
std::optional<std::vector<std::string>> interpretedSubstArguments(const ResolvedProgram &program);

} // namespace platform
