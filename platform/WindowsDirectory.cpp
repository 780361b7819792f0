#include "platform/WindowsDirectory.h"

#include "platform/PlatformError.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path homeFolder()
{
    const std::string home = environmentValue("HOME");
    if (!home.empty())
        return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    throw Error("cannot find the home folder: HOME is not set and the user has no entry");
}

} // namespace

std::filesystem::path windowsDirectory()
{
    const std::string windir = environmentValue("SORVANE_WINDIR");
    if (!windir.empty())
        return windir;
    // A relative XDG_CONFIG_HOME is invalid and must be ignored, so that the
    // store does not move with the current folder.
    const std::filesystem::path configHome = environmentValue("XDG_CONFIG_HOME");
    if (configHome.is_absolute())
        return configHome / "sorvane";
    return homeFolder() / ".config" / "sorvane";
}

} // namespace platform
