#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A file name without '/' resolves in the Windows directory; any other path is
// used as it is. Throws platform::Error when the Windows directory cannot be found.
std::filesystem::path profilePath(std::string_view fileName);

// GetPrivateProfileString: the value of `key` in `section` of `fileName`, whole,
// or `defaultValue` when the file, the section or the key is missing or the file
// cannot be read. A file that is no regular file (a FIFO, a device, a folder) is
// never read: it counts as unreadable. Why a file cannot be read goes to the
// program's reporter, once for a run of reads that meet the same failure. A
// ProfileSnapshot of the file held by this thread answers in its place; else the
// call opens the file without blocking, reads it only up to the key's line or
// the end of its section (a UTF-16LE file whole), closes it, and takes no lock
// (writers replace the file by rename, so a read sees the old or the new text
// whole); never throws.
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);

// WritePrivateProfileString: sets `key` in `section` of `fileName` to `value`,
// creating the folder, the file and the section as needed. Writers are
// serialised by an exclusive flock on "<file>.lock" beside the file, held while
// the current text is read, changed and written. The new text goes to a
// temporary file in the same folder, is flushed, takes the old file's mode (a
// new file is 0600) and is renamed over the old one; the folder is then flushed.
// A file that is a symbolic link is written where the link points, when the
// link and its target are the effective user's. A UTF-16LE file (with its
// byte-order mark) stays UTF-16LE.
// Returns true when the file holds the new text; a folder flush that fails after
// the rename is reported but does not undo that. Returns false, leaving the file
// as it was, when the text is refused (see setProfileValue), the file is anything
// but a regular file or missing (a FIFO, a device, a folder: nothing is written
// beside it either), when the file, its lock or its folder (or the folder that a
// missing one would be made in) is another user's (see ownWriteTarget and
// createOwnFolders), or a step before the rename fails; then the reason of a
// failing step goes to the program's reporter. Never throws.
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

// Throws NotOwnedError when a write of `fileName` would be refused for being
// another user's: the file (a link and its target), its folder or its lock. For
// a program to ask before it begins, so that it creates nothing it cannot keep.
// Throws platform::Error when one of them cannot be examined or the Windows
// directory cannot be found.
void requireOwnProfile(std::string_view fileName);

} // namespace platform
