#include "platform/drives/TransientFolders.h"

#include "platform/AbsolutePath.h"
#include "platform/Environment.h"

#include <algorithm>
#include <unistd.h>

namespace platform {

namespace {

// The absolute, lexically normal form of `path` without a trailing separator,
// so that "/tmp/" and "/tmp" compare alike component by component.
std::filesystem::path normalForm(const std::filesystem::path &path)
{
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

bool strictlyInside(const std::filesystem::path &folder, const std::filesystem::path &root)
{
    const auto [rootEnd, folderAt] =
        std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    return rootEnd == root.end() && folderAt != folder.end();
}

} // namespace

std::vector<std::filesystem::path> transientFolders()
{
    std::vector<std::filesystem::path> roots;
    if (const std::filesystem::path runtime = xdgFolder("XDG_RUNTIME_DIR"); !runtime.empty())
        roots.push_back(normalForm(runtime));
    roots.push_back("/run/user/" + std::to_string(::getuid()) + "/doc");
    roots.push_back("/tmp");
    roots.push_back("/dev/shm");
    return roots;
}

std::filesystem::path transientFolderOf(const std::filesystem::path &folder,
                                        const std::filesystem::path &base,
                                        const std::vector<std::filesystem::path> &roots)
{
    const std::filesystem::path absolute =
        folder.is_absolute() ? std::filesystem::path(absolutePathForm(folder.string()))
                             : normalForm(base / folder);
    for (const std::filesystem::path &root : roots) {
        if (strictlyInside(absolute, root))
            return root;
    }
    return {};
}

} // namespace platform
