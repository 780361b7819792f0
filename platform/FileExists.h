#pragma once

#include <string_view>

namespace platform {

// True when `path` names a regular file (links followed) whose name does not
// start with a dot: the counterpart of an ordinary, not hidden, not system file.
bool fileExists(std::string_view path);

} // namespace platform
