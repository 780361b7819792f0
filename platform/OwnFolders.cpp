#include "platform/OwnFolders.h"

#include "platform/DrivesFolder.h"
#include "platform/Environment.h"
#include "platform/Ownership.h"
#include "platform/WindowsDirectory.h"

namespace platform {

void requireOwnFolders()
{
    std::filesystem::path home;
    std::filesystem::path windows;
    try {
        home = homeFolder();
        windows = windowsDirectory();
    } catch (const NotOwnedError &) {
        throw;
    } catch (const Error &) {
        // No home folder at all: nothing of the user's to protect there, and what
        // needs one fails on its own, as it always has.
    }
    if (!home.empty())
        requireOwnFolder(home);
    if (!windows.empty())
        requireOwnPlaceFor(windows);
    const CheckedFolder drives = checkedDrivesFolder();
    if (drives.fault.kind == FolderFault::Kind::OtherOwner)
        throwFault(drives.fault);
    // A drives folder that passed its checks is there and the user's own.
    if (drives.fault)
        requireOwnPlaceFor(drives.path);
}

} // namespace platform
