#include "platform/FileExists.h"

#include <filesystem>

namespace platform {

bool fileExists(std::string_view path)
{
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    // A path ending in a slash has an empty name and fails here.
    if (name.empty() || name.front() == '.')
        return false;
    // With an error code, a failed query does not throw.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

} // namespace platform
