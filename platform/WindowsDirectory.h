#pragma once

#include <filesystem>

namespace platform {

// The folder that holds the slot store: $SORVANE_WINDIR when set and not empty,
// else $XDG_CONFIG_HOME/sorvane, else ~/.config/sorvane. Read anew on every call;
// the folder itself is not created here (the first profile write does that).
std::filesystem::path windowsDirectory();

} // namespace platform
