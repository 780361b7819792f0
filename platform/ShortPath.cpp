#include "platform/ShortPath.h"

#include "platform/CommandLine.h"

#include <filesystem>

namespace platform {

std::string absolutePathForm(std::string_view path)
{
    std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    if (!absolute.has_filename() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute.string();
}

std::string shortPathName(std::string_view path)
{
    if (path.empty())
        return "";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error))
        return "";
    std::string form = absolutePathForm(path);
    // A folder named D at the root would read as the unmap switch of SUBST.
    if (form == "/D" || form == "/d")
        form += "/.";
    return quoteArgument(form);
}

} // namespace platform
