#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Waits for an exclusive flock on the open file or folder `fd`, which holds until
// the descriptor is closed. flock rather than fcntl, so that two threads of one
// process also exclude each other. Throws Error with `what`, `name` and the
// system's reason when the lock cannot be had.
void lockExclusive(int fd, std::string_view what, const std::filesystem::path &name);

} // namespace platform
