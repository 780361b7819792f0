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
// cannot be read. Opens the file on every call, reads it only up to the key's
// line or the end of its section, closes it, and takes no lock (writers replace
// the file by rename, so a read sees the old or the new text whole); never throws.
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);

// WritePrivateProfileString: sets `key` in `section` of `fileName` to `value`,
// creating the folder, the file and the section as needed. Writers are
// serialised by an exclusive flock on "<file>.lock" beside the file, held while
// the current text is read, changed and written. The new text goes to a
// temporary file in the same folder, is flushed, takes the old file's mode (a
// new file is 0600) and is renamed over the old one; the folder is then flushed.
// A file that is a symbolic link is written where the link points.
// Returns false, leaving the file as it was, when the text is refused (see
// setProfileValue) or a step before the rename fails; then the reason of a
// failing step goes to standard error. Never throws.
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

} // namespace platform
