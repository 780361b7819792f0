#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The text of a failed step, in one shape everywhere: what failed, the path, and
// the reason, as "cannot open /a/b: No such file or directory".
std::string failureMessage(std::string_view what, const std::filesystem::path &path,
                           std::string_view reason);

// failureMessage with the system's reason for the current errno.
std::string systemFailure(std::string_view what, const std::filesystem::path &path);

} // namespace platform
