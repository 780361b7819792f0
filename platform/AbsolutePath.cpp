/*
 * Checks by text alone whether a path is already normal, and rebuilds through std::filesystem only
 * those that are not.
 */
#include "platform/AbsolutePath.h"

#include <algorithm>
#include <filesystem>

namespace platform {

bool isAbsolutePathForm(std::string_view path)
{
    if (!path.starts_with('/'))
        return false;
    if (path == "/")
        return true;
    // `<=` lets a trailing separator yield an empty last component: "/a/" reaches at = 3 and is
    // refused.
    for (std::size_t at = 1; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view component = path.substr(at, end - at);
        if (component.empty() || component == "." || component == "..")
            return false;
        at = end + 1;
    }
    return true;
}

std::string absolutePathForm(std::string_view path)
{
    // The path's parts are split and joined again only where that changes them.
    if (isAbsolutePathForm(path))
        return std::string(path);
    std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    // "/a/b/.." normalises to "/a/", whose empty last part goes here; the root must stay.
    if (!absolute.has_filename() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute.string();
}

} // namespace platform
