#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

// The folders whose contents go at logout or at the next boot: $XDG_RUNTIME_DIR
// (when it names an absolute folder), the document portal's /run/user/<uid>/doc,
// /tmp and /dev/shm, each in its absolute, lexically normal form. Reads the
// environment only.
std::vector<std::filesystem::path> transientFolders();

// The folder of `roots` (each in its absolute, lexically normal form, as
// transientFolders gives them) that `folder` lies strictly inside, compared
// component by component after making `folder` absolute (against `base` when
// relative) and lexically normal; links are not followed, so a folder is judged by the name it
// is reached by. An empty path when it lies in none: a root itself comes back
// at the next login, only what is inside it does not. Pure.
std::filesystem::path transientFolderOf(std::string_view folder, const std::filesystem::path &base,
                                        const std::vector<std::filesystem::path> &roots);

} // namespace platform
