#include "platform/WindowsDirectory.h"

#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

namespace {

// `folder` joined to the relative `name` as std::filesystem::path joins them (a
// separator in between unless `folder` is empty or already ends in one), in one
// allocation; `folder` itself when `name` is empty.
std::string joined(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!name.empty() && !folder.empty() && folder.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

// The Windows directory with `name` joined to it.
std::string inWindowsDirectory(std::string_view name)
{
    // Looked up without environmentValue's copy: a store read comes here every time.
    if (const char *windir = std::getenv("SORVANE_WINDIR"); windir && *windir)
        return joined(windir, name);
    if (const std::filesystem::path configHome = xdgFolder("XDG_CONFIG_HOME"); !configHome.empty())
        return joined(joined(configHome.native(), "sorvane"), name);
    return joined(joined(joined(homeFolder().native(), ".config"), "sorvane"), name);
}

} // namespace

std::filesystem::path windowsDirectory()
{
    return inWindowsDirectory("");
}

std::string windowsDirectoryFile(std::string_view fileName)
{
    return inWindowsDirectory(fileName);
}

} // namespace platform
