#include "platform/WindowsDirectory.h"

#include "platform/Environment.h"

namespace platform {

namespace {

// `folder` joined to the relative `name` as std::filesystem::path joins them: a
// separator in between unless `folder` is empty or already ends in one.
std::string joined(std::string folder, std::string_view name)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder.append(name);
    return folder;
}

std::string windowsDirectoryName()
{
    std::string windir = environmentValue("SORVANE_WINDIR");
    if (!windir.empty())
        return windir;
    if (const std::filesystem::path configHome = xdgFolder("XDG_CONFIG_HOME"); !configHome.empty())
        return joined(configHome.native(), "sorvane");
    return joined(joined(homeFolder().native(), ".config"), "sorvane");
}

} // namespace

std::filesystem::path windowsDirectory()
{
    return windowsDirectoryName();
}

std::string windowsDirectoryFile(std::string_view fileName)
{
    return joined(windowsDirectoryName(), fileName);
}

} // namespace platform
