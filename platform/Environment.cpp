/*
 * Looks up environment variables and turns them into folders. Only environmentVariable tells an
 * unset variable from an empty one; the other functions go through environmentValue, where both
 * become an empty string.
 */
#include "platform/Environment.h"

#include "platform/PasswordFile.h"
#include "platform/PlatformError.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::optional<std::string> environmentVariable(const char *name)
{
    if (const char *value = std::getenv(name))
        return value;
    return std::nullopt;
}

std::string environmentValue(const char *name)
{
    return environmentVariable(name).value_or("");
}

std::filesystem::path xdgFolder(const char *name)
{
    std::filesystem::path folder = environmentValue(name);
    return folder.is_absolute() ? folder : std::filesystem::path();
}

std::filesystem::path homeFolder()
{
    const std::string home = environmentValue("HOME");
    if (!home.empty())
        return home;
    // Looked up by the real user id, not the effective one; an entry with an empty home counts as
    // none.
    if (const std::optional<PasswordEntry> entry = passwordEntry(getuid());
        entry && !entry->home.empty())
        return entry->home;
    throw Error("cannot find the home folder: HOME is not set and the user has no entry");
}

} // namespace platform
