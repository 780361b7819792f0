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

// strictlyInside for a folder and a root both in their absolute, lexically
// normal form, whose components are their parts between separators: compared
// as text, neither split.
bool strictlyInsideText(std::string_view folder, std::string_view root)
{
    if (root == "/")
        return folder.size() > 1;
    return folder.size() > root.size() + 1 && folder.starts_with(root) &&
           folder[root.size()] == '/';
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

std::filesystem::path transientFolderOf(std::string_view folder, const std::filesystem::path &base,
                                        const std::vector<std::filesystem::path> &roots)
{
    // Every live link is judged here: the folder its text names is nearly
    // always in its normal form already, and so is every root.
    if (isAbsolutePathForm(folder)) {
        for (const std::filesystem::path &root : roots) {
            if (isAbsolutePathForm(root.native())
                    ? strictlyInsideText(folder, root.native())
                    : strictlyInside(std::filesystem::path(folder), root))
                return root;
        }
        return {};
    }
    const std::filesystem::path absolute = folder.starts_with('/')
                                               ? std::filesystem::path(absolutePathForm(folder))
                                               : normalForm(base / folder);
    for (const std::filesystem::path &root : roots) {
        if (strictlyInside(absolute, root))
            return root;
    }
    return {};
}

} // namespace platform
