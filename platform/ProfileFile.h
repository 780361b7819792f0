#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A bare file name resolves in the Windows directory; any other path is used as it is.
std::filesystem::path profilePath(std::string_view fileName);

// GetPrivateProfileString: the value of `key` in `section` of `fileName`, whole,
// or `defaultValue` when the file, the section or the key is missing or the file
// cannot be read. Opens, reads and closes the file on every call; never throws.
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);

// WritePrivateProfileString: sets `key` in `section` of `fileName` to `value`,
// creating the folder, the file and the section as needed. The change is atomic
// (a temporary file in the same folder, flushed and renamed over the old one,
// which keeps its mode) and serialised with other writers by an advisory lock.
// Returns false, leaving the file as it was, when the text is refused (see
// setProfileValue) or any step fails; never throws.
bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName);

} // namespace platform
