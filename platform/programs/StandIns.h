#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The path of one of the project's stand-in commands ("command", "subst"):
// in libexec/sorvane beside the running program's bin folder, which holds in the
// build tree as in an installed tree.
std::filesystem::path standInPath(std::string_view name);

} // namespace platform
