#include "platform/AbsolutePath.h"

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

} // namespace platform
