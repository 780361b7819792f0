#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// A regular file (after links) that this process may execute.
bool isExecutableFile(const std::filesystem::path &path);

// The first executable `name` in the absolute folders of $PATH, or of
// /usr/local/bin:/usr/bin:/bin when PATH is unset. Empty and relative entries name
// folders below the current one and are skipped, so a program is never picked up
// from wherever the caller happens to stand. nullopt when none is found.
std::optional<std::filesystem::path> findOnPath(std::string_view name);

} // namespace platform
