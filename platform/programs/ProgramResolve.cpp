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

// What a command's program word names, by the rules resolveProgram documents.
enum class ProgramWord { Interpreter, Subst, Explorer, File };

ProgramWord kindOfWord(const std::string &word)
{
    if (word.empty())
        throw Error("the command line names no program", Error::Kind::ProgramNotFound);
    const std::string lower = lowerAscii(word);
    if (lower == CommandInterpreterWord)
        return ProgramWord::Interpreter;
    if (lower == SubstWord || lower == SubstFileWord)
        return ProgramWord::Subst;
    if (lower == ExplorerWord)
        return ProgramWord::Explorer;
    return ProgramWord::File;
}

// Whether `path` is `standIn`. A resolved stand-in is a copy, equal in text;
// only other texts need the lexical comparison, which splits both into parts.
bool isStandIn(const std::filesystem::path &path, const std::filesystem::path &standIn)
{
    return path.native() == standIn.native() || path == standIn;
}

// Whether the program word `word` resolves to Sorvane's own SUBST, found as
// resolveProgram finds it; throws as resolveProgram does. Only a file word needs
// its file: any other resolves to SUBST by its name alone or to a file not called so.
bool namesOwnSubst(const std::string &word)
{
    switch (kindOfWord(word)) {
    case ProgramWord::Subst:
        substStandIn();
        return true;
    case ProgramWord::Interpreter:
        commandStandIn();
        return false;
    case ProgramWord::Explorer:
        searchPath(FileManagerOpener);
        return false;
    case ProgramWord::File:
        break;
    }
    return isOwnSubst({locate(word), {}});
}

} // namespace

ResolvedProgram resolveProgram(const std::vector<std::string> &words)
{
    if (words.empty())
        throw Error("the command line is empty", Error::Kind::ProgramNotFound);
    switch (kindOfWord(words.front())) {
    case ProgramWord::Interpreter:
        return withArguments(commandStandIn(), words);
    case ProgramWord::Subst:
        return withArguments(substStandIn(), words);
    case ProgramWord::Explorer: {
        const std::filesystem::path opener = searchPath(FileManagerOpener);
        return {opener, {opener.string(), drivesFolder().string()}, true};
    }
    case ProgramWord::File:
        break;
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
    return isStandIn(program.program, subst);
}

std::optional<std::vector<std::string>> interpretedSubstArguments(const ResolvedProgram &program)
{
    static const std::filesystem::path interpreter = standInPath("command");
    const std::vector<std::string> &arguments = program.arguments;
    if (!isStandIn(program.program, interpreter) || arguments.size() < 3 ||
        !isRunSwitch(arguments[1]))
        return std::nullopt;
    try {
        if (!namesOwnSubst(arguments[2]))
            return std::nullopt;
    } catch (const Error &) {
        // The interpreter, started, meets the same failure and reports it.
        return std::nullopt;
    }
    return std::vector<std::string>(arguments.begin() + 3, arguments.end());
}

} // namespace platform
