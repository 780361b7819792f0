#pragma once

namespace platform {

// Asks, before a program creates anything, whether the folders it would write
// in are the effective user's: the home folder, the Windows directory and the
// drives folder with the folders it lies in (the runtime folder among them),
// each where it exists; where one is still to be made, the folder it would be
// made in (see requireOwnPlaceFor). Run as root with a user's environment
// (sudo -E), a program would otherwise leave folders and files of root's in
// that user's home and runtime folders, which the user could not use or
// replace. Throws NotOwnedError naming the first folder that is another user's,
// and platform::Error when one cannot be examined.
void requireOwnFolders();

} // namespace platform
