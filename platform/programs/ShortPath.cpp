#include "platform/programs/ShortPath.h"

#include "platform/AbsolutePath.h"
#include "platform/programs/CommandLine.h"

#include <filesystem>

namespace platform {

std::string shortPathName(std::string_view path)
{
    if (path.empty())
        return "";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error))
        return "";
    return quoteArgument(absolutePathForm(path));
}

} // namespace platform
