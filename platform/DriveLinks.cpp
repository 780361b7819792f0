#include "platform/DriveLinks.h"

#include "platform/Ascii.h"
#include "platform/PlatformError.h"

#include <algorithm>

namespace platform {

std::string driveLinkName(char letter)
{
    return std::string(1, upperAscii(letter)) + ":";
}

bool isDriveLinkName(const std::filesystem::path &name)
{
    const std::string text = name.string();
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] == ':';
}

std::vector<DriveLink> driveLinks(const std::filesystem::path &drives)
{
    std::vector<DriveLink> links;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(drives, error)) {
        if (!isDriveLinkName(entry.path().filename()))
            continue;
        std::error_code linkError;
        if (!entry.is_symlink(linkError))
            continue;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError)
            links.push_back({entry.path().filename().string()[0], entry.path(), std::move(target)});
    }
    if (error && error != std::errc::no_such_file_or_directory)
        throw Error("cannot read the drives folder " + drives.string() + ": " + error.message(),
                    Error::Kind::DrivesFolderUnusable);
    std::sort(links.begin(), links.end(),
              [](const DriveLink &a, const DriveLink &b) { return a.letter < b.letter; });
    return links;
}

} // namespace platform
