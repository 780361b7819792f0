#include "platform/programs/ProgramResolve.h"

#include "platform/PlatformError.h"
#include "platform/drives/DrivesFolder.h"
#include "platform/programs/CommandLine.h"
#include "platform/programs/StandIns.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

const char *const CommandInterpreterWord = "command.com";
const char *const SubstWord = "subst";
const char *const SubstFileWord = "subst.exe";
const char *const ExplorerWord = "explorer.exe";
const char *const FileManagerOpener = "xdg-open";
const char *const DefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return lower;
}

bool isExecutableFile(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// Empty and relative entries of PATH name folders below the current one; they are
// skipped, so a program is never picked up from wherever the caller happens to stand.
std::filesystem::path searchPath(const std::string &name)
{
    const char *variable = std::getenv("PATH");
    const std::string_view path = variable ? variable : DefaultSearchPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view folder = path.substr(start, end - start);
        if (folder.starts_with('/')) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    throw Error("the program \"" + name + "\" is not found on PATH");
}

std::filesystem::path locate(const std::string &word)
{
    if (word.find('/') == std::string::npos)
        return searchPath(word);
    if (!isExecutableFile(word))
        throw Error("the program \"" + word + "\" is not an executable file");
    return word;
}

ResolvedProgram withArguments(std::filesystem::path program, const std::vector<std::string> &words)
{
    ResolvedProgram resolved{std::move(program), {}};
    resolved.arguments.push_back(resolved.program.string());
    resolved.arguments.insert(resolved.arguments.end(), words.begin() + 1, words.end());
    return resolved;
}

std::filesystem::path standIn(std::string_view name)
{
    std::filesystem::path path = standInPath(name);
    if (!isExecutableFile(path))
        throw Error("the command \"" + std::string(name) + "\" is not installed at " +
                    path.string());
    return path;
}

} // namespace

ResolvedProgram resolveProgram(const std::vector<std::string> &words)
{
    if (words.empty())
        throw Error("the command line is empty");
    if (words.front().empty())
        throw Error("the command line names no program");
    const std::string word = lowerAscii(words.front());
    if (word == CommandInterpreterWord)
        return withArguments(standIn("command"), words);
    if (word == SubstWord || word == SubstFileWord)
        return withArguments(standIn("subst"), words);
    if (word == ExplorerWord) {
        const std::filesystem::path opener = searchPath(FileManagerOpener);
        return {opener, {opener.string(), ensureDrivesFolder().string()}};
    }
    return withArguments(locate(words.front()), words);
}

ResolvedProgram resolveCommandLine(std::string_view line)
{
    const std::string whole(line);
    if (whole.find('/') != std::string::npos && isExecutableFile(whole))
        return {whole, {whole}};
    return resolveProgram(splitCommandLine(line));
}

} // namespace platform
