#include "platform/WindowsDirectory.h"

#include "platform/Environment.h"

namespace platform {

std::filesystem::path windowsDirectory()
{
    const std::string windir = environmentValue("SORVANE_WINDIR");
    if (!windir.empty())
        return windir;
    if (const std::filesystem::path configHome = xdgFolder("XDG_CONFIG_HOME"); !configHome.empty())
        return configHome / "sorvane";
    return homeFolder() / ".config" / "sorvane";
}

} // namespace platform
