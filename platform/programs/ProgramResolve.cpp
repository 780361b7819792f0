#include "platform/programs/ProgramResolve.h"

#include "platform/Ascii.h"
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"
#include "platform/programs/CommandLine.h"
#include "platform/programs/ProgramLookup.h"
#include "platform/programs/StandIns.h"

namespace platform {

namespace {

const char *const CommandInterpreterWord = "command.com";
const char *const SubstWord = "subst";
const char *const SubstFileWord = "subst.exe";
const char *const ExplorerWord = "explorer.exe";
const char *const FileManagerOpener = "xdg-open";

// The program `name` on PATH, for a word that holds no separator.
std::filesystem::path searchPath(const std::string &name)
{
    if (std::optional<std::filesystem::path> found = findOnPath(name))
        return *found;
    throw Error("the program \"" + name + "\" is not found on PATH", Error::Kind::ProgramNotFound);
}

std::filesystem::path locate(const std::string &word)
{
    if (word.find('/') == std::string::npos)
        return searchPath(word);
    if (!isExecutableFile(word)) {
        std::error_code error;
        const bool there = std::filesystem::exists(word, error);
        throw Error("the program \"" + word + "\" is not an executable file",
                    there ? Error::Kind::ProgramNotStartable : Error::Kind::ProgramNotFound);
    }
    return word;
}

ResolvedProgram withArguments(std::filesystem::path program, const std::vector<std::string> &words)
{
    ResolvedProgram resolved{std::move(program), {}};
    resolved.arguments.push_back(resolved.program.string());
    resolved.arguments.insert(resolved.arguments.end(), words.begin() + 1, words.end());
    return resolved;
}

std::filesystem::path checkedStandIn(std::string_view name)
{
    std::filesystem::path path = standInPath(name);
    if (!isExecutableFile(path))
        throw Error("the command \"" + std::string(name) + "\" is not installed at " +
                        path.string(),
                    Error::Kind::ProgramNotFound);
    return path;
}

// The stand-ins sit beside the running program, which does not move while it
// runs: each is looked up once per process (a restore starts ten commands).
// A failed look-up is not kept, so it is tried again on the next start.
const std::filesystem::path &commandStandIn()
{
    static const std::filesystem::path path = checkedStandIn("command");
    return path;
}

const std::filesystem::path &substStandIn()
{
    static const std::filesystem::path path = checkedStandIn("subst");
    return path;
}

} // namespace

ResolvedProgram resolveProgram(const std::vector<std::string> &words)
{
    if (words.empty())
        throw Error("the command line is empty", Error::Kind::ProgramNotFound);
    if (words.front().empty())
        throw Error("the command line names no program", Error::Kind::ProgramNotFound);
    const std::string word = lowerAscii(words.front());
    if (word == CommandInterpreterWord)
        return withArguments(commandStandIn(), words);
    if (word == SubstWord || word == SubstFileWord)
        return withArguments(substStandIn(), words);
    if (word == ExplorerWord) {
        const std::filesystem::path opener = searchPath(FileManagerOpener);
        return {opener, {opener.string(), drivesFolder().string()}, true};
    }
    return withArguments(locate(words.front()), words);
}

ResolvedProgram resolveCommandLine(std::string_view line)
{
    // Absolute only: a relative line would be looked up in the current folder,
    // where anyone who can write there could plant "command.com /c SUBST ...".
    const std::string whole(line);
    if (whole.starts_with('/') && isExecutableFile(whole))
        return {whole, {whole}};
    return resolveProgram(splitCommandLine(line));
}

bool isRunSwitch(std::string_view argument)
{
    return argument == "/c" || argument == "/C";
}

bool isOwnSubst(const ResolvedProgram &program)
{
    static const std::filesystem::path subst = standInPath("subst");
    return program.program == subst;
}

std::optional<std::vector<std::string>> interpretedSubstArguments(const ResolvedProgram &program)
{
    static const std::filesystem::path interpreter = standInPath("command");
    const std::vector<std::string> &arguments = program.arguments;
    if (program.program != interpreter || arguments.size() < 3 || !isRunSwitch(arguments[1]))
        return std::nullopt;
    const std::vector<std::string> command(arguments.begin() + 2, arguments.end());
    try {
        const ResolvedProgram run = resolveProgram(command);
        if (!isOwnSubst(run))
            return std::nullopt;
        return std::vector<std::string>(run.arguments.begin() + 1, run.arguments.end());
    } catch (const Error &) {
        // The interpreter, started, meets the same failure and reports it.
        return std::nullopt;
    }
}

} // namespace platform
