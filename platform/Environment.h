#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The value of the environment variable `name`; nullopt when it is unset.
std::optional<std::string> environmentVariable(const char *name);

// The value of the environment variable `name`; empty when it is unset.
std::string environmentValue(const char *name);

// The folder an XDG base-directory variable names, or an empty path when it is
// unset, empty or relative: a relative one is invalid and ignored, so no folder of
// ours moves with the current folder.
std::filesystem::path xdgFolder(const char *name);

// $HOME, else the home folder of the user's entry. Throws platform::Error when
// neither names one.
std::filesystem::path homeFolder();

} // namespace platform
