/*
 * Searches the folders of a colon-separated list in order and returns the first one's file that
 * passes the executable test.
 */
#include "platform/programs/ProgramLookup.h"

#include "platform/Environment.h"

#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view DefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

} // namespace

bool isExecutableFile(const std::filesystem::path &path)
{
    std::error_code error;
    // Folders usually carry the execute permission too, so access alone would accept them. The
    // error code keeps a failed examination from throwing: it counts as false.
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> findOnPath(std::string_view name)
{
    const std::optional<std::string> variable = environmentVariable("PATH");
    // A view into `variable`, which must therefore outlive the loop.
    std::string_view folders = variable ? std::string_view(*variable) : DefaultSearchPath;
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::filesystem::path folder(folders.substr(0, colon));
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (!folder.is_absolute())
            continue;
        std::filesystem::path candidate = folder / name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace platform
