#pragma once

#include <string_view>

namespace platform {

// Writes a failure of a hidden command to standard error and to the system log
// (syslog, facility user), so that a user can find out why a drive did not come
// back although the command's own window was hidden. `program` names the command.
void reportFailure(std::string_view program, std::string_view message);

} // namespace platform
