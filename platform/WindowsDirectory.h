#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The folder that holds the slot store: $SORVANE_WINDIR when set and not empty,
// else $XDG_CONFIG_HOME/sorvane when that variable holds an absolute path, else
// $HOME/.config/sorvane (the user's home from the password database when HOME is
// unset or empty). Read anew on every call; the folder itself is not created here
// (the first profile write does that). Throws platform::Error when no home folder
// can be found.
std::filesystem::path windowsDirectory();

// (windowsDirectory() / fileName).string(), built as a plain string: a path object
// splits its text into components whenever it is made or joined, which a read of
// the store would pay on every call. Throws as windowsDirectory does.
std::string windowsDirectoryFile(std::string_view fileName);

// windowsDirectoryFile(fileName) put into `path`, in the room it already has: a
// caller that keeps `path` from one read of the store to the next then builds it
// without an allocation. Throws as windowsDirectory does (`path` then unspecified).
void windowsDirectoryFile(std::string_view fileName, std::string &path);

} // namespace platform
