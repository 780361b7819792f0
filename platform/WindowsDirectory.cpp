#include "platform/WindowsDirectory.h"

#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

namespace {

// `folder` joined to the relative `name` as std::filesystem::path joins them (a
// separator in between unless `folder` is empty or already ends in one), put into
// `path` in the room it already has; `folder` itself when `name` is empty.
void join(std::string_view folder, std::string_view name, std::string &path)
{
    path.clear();
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!name.empty() && !folder.empty() && folder.back() != '/')
        path += '/';
    path.append(name);
}

std::string joined(std::string_view folder, std::string_view name)
{
    std::string path;
    join(folder, name, path);
    return path;
}

} // namespace

std::filesystem::path windowsDirectory()
{
    return windowsDirectoryFile("");
}

std::string windowsDirectoryFile(std::string_view fileName)
{
    std::string path;
    windowsDirectoryFile(fileName, path);
    return path;
}

void windowsDirectoryFile(std::string_view fileName, std::string &path)
{
    // Looked up without environmentValue's copy: a store read comes here every time.
    if (const char *windir = std::getenv("SORVANE_WINDIR"); windir && *windir)
        return join(windir, fileName, path);
    if (const std::filesystem::path configHome = xdgFolder("XDG_CONFIG_HOME"); !configHome.empty())
        return join(joined(configHome.native(), "sorvane"), fileName, path);
    join(joined(joined(homeFolder().native(), ".config"), "sorvane"), fileName, path);
}

} // namespace platform
