#pragma once

#include "platform/Descriptor.h"
#include "platform/FolderFault.h"

#include <filesystem>

namespace platform {

// The folder that holds the mappings, one symbolic link per drive ("Z:"):
// $SORVANE_DRIVES when set and not empty; else $XDG_RUNTIME_DIR/sorvane/drives
// when that variable names an absolute folder that is not skipped (see
// skippedRuntimeFolder); else /tmp/sorvane-<uid>/drives. Examines the runtime
// folder; creates nothing.
std::filesystem::path drivesFolder();

// Why $XDG_RUNTIME_DIR is not used for the drives folder although it names an
// absolute path: nothing is there, or it is a link, no folder, or open to the
// group or others (FolderRule::Private). Kind::None when it is used or unset.
// A runtime folder of another user's is not skipped but refused, where the
// drives folder is checked: going around it would hide what is wrong.
FolderFault skippedRuntimeFolder();

// drivesFolder() and the first fault of the folders it lies in, from the top:
// the runtime folder when it is another user's; for $SORVANE_DRIVES the folder
// itself (FolderRule::Named); else "sorvane" in the runtime folder (or
// /tmp/sorvane-<uid>) and "drives" in it (FolderRule::Private). A folder not
// made yet ends the checks with Kind::Missing for the drives folder, which is
// no fault of its links. Examines only; never throws.
CheckedFolder checkedDrivesFolder();

// drivesFolder(), made when missing: its folders with mode 0700, every one the
// effective user's, and never inside another user's folder. Checks them as
// checkedDrivesFolder does on every call, whether it made them or found them.
// A skipped runtime folder is reported (platform::report) with its reason.
// Throws NotOwnedError when a folder of it is another user's, and
// platform::Error (kind DrivesFolderUnusable) for any other fault or when a
// folder cannot be made.
std::filesystem::path ensureDrivesFolder();

// A drives folder held open: what is done in it through `folder` is done in
// the folder that passed the checks, whatever is put at its path afterwards.
struct OpenDrivesFolder
{
    std::filesystem::path path; // where it was opened: for messages and listings
    Descriptor folder;
};

// ensureDrivesFolder(), then the folder opened (not through a link where it
// must be no link) and the open folder held to the same rule once more. Throws
// as ensureDrivesFolder does, and platform::Error (kind DrivesFolderUnusable)
// when it cannot be opened or examined.
OpenDrivesFolder openDrivesFolder();

// The /tmp case of ensureDrivesFolder for the per-user folder `userFolder`: creates
// it and its "drives" folder with mode 0700 when missing and returns the latter.
// Throws as ensureDrivesFolder does when either is a link or no folder, belongs
// to another user or grants any access to group or others.
std::filesystem::path ensurePrivateDrivesFolder(const std::filesystem::path &userFolder);

} // namespace platform
