#pragma once

#include <filesystem>

namespace platform {

// The folder that holds the mappings, one symbolic link per drive ("Z:"):
// $SORVANE_DRIVES when set and not empty, else $XDG_RUNTIME_DIR/sorvane/drives,
// else /tmp/sorvane-<uid>/drives.
std::filesystem::path drivesFolder();

// drivesFolder(), created with mode 0700 when missing. Throws platform::Error when
// it cannot be created or is not a folder; under /tmp also when it, or the
// per-user folder above it, is a link, belongs to another user or is open to others.
std::filesystem::path ensureDrivesFolder();

// The /tmp case of ensureDrivesFolder for the per-user folder `userFolder`: creates
// it and its "drives" folder with mode 0700 when missing and returns the latter.
// Throws platform::Error when either is a link or no folder, belongs to another
// user or grants any access to group or others.
std::filesystem::path ensurePrivateDrivesFolder(const std::filesystem::path &userFolder);

} // namespace platform
