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

namespace {

// Calls `found` with each entry of `drives` that is a symbolic link named like a drive.
template <typename Found> void forEachLinkEntry(const std::filesystem::path &drives, Found found)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(drives, error)) {
        std::error_code linkError;
        if (isDriveLinkName(entry.path().filename()) && entry.is_symlink(linkError))
            found(entry);
    }
    if (error && error != std::errc::no_such_file_or_directory)
        throw Error("cannot read the drives folder " + drives.string() + ": " + error.message(),
                    Error::Kind::DrivesFolderUnusable);
}

} // namespace

std::vector<DriveLink> driveLinks(const std::filesystem::path &drives)
{
    std::vector<DriveLink> links;
    forEachLinkEntry(drives, [&](const std::filesystem::directory_entry &entry) {
        std::error_code linkError;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
        if (!linkError)
            links.push_back({entry.path().filename().string()[0], entry.path(), std::move(target)});
    });
    std::sort(links.begin(), links.end(),
              [](const DriveLink &a, const DriveLink &b) { return a.letter < b.letter; });
    return links;
}

std::string driveLetters(const std::filesystem::path &drives)
{
    std::string letters;
    forEachLinkEntry(drives, [&](const std::filesystem::directory_entry &entry) {
        letters += entry.path().filename().string()[0];
    });
    std::sort(letters.begin(), letters.end());
    return letters;
}

} // namespace platform
