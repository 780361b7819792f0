#include "platform/ProfileFile.h"

#include "platform/FileContent.h"
#include "platform/ProfileFormat.h"
#include "platform/WindowsDirectory.h"

namespace platform {

std::filesystem::path profilePath(std::string_view fileName)
{
    if (fileName.find('/') == std::string_view::npos)
        return windowsDirectory() / fileName;
    return fileName;
}

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName)
{
    try {
        const detail::FileContent content = detail::readContent(profilePath(fileName));
        return findProfileValue(content.text, section, key).value_or(std::string(defaultValue));
    } catch (const std::exception &) {
        // An unreadable store reads like a missing one, as the Windows function
        // returns its default; the next write reports what is wrong with it.
        return std::string(defaultValue);
    }
}

} // namespace platform
