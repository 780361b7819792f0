#include "platform/DriveLinks.h"

#include "platform/Ascii.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string driveLinkName(char letter)
{
    return std::string(1, upperAscii(letter)) + ":";
}

bool isDriveLinkName(std::string_view name)
{
    return name.size() == 2 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':';
}

namespace {

// Closes a listing of a folder when it goes.
struct Listing
{
    DIR *dir;
    ~Listing()
    {
        if (dir)
            closedir(dir);
    }
};

// Calls `found` with the listing's folder and the name of each entry of
// `drives` that is a symbolic link named like a drive, from one listing: its
// type as the listing gives it, looked up only where the file system does not say.
template <typename Found> void forEachLinkEntry(const std::filesystem::path &drives, Found found)
{
    const auto failed = [&] {
        return Error("cannot read the drives folder " + drives.string() + ": " +
                         std::strerror(errno),
                     Error::Kind::DrivesFolderUnusable);
    };
    const Listing listing{opendir(drives.c_str())};
    if (!listing.dir) {
        if (errno == ENOENT)
            return;
        throw failed();
    }
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(listing.dir);
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        if (!isDriveLinkName(name))
            continue;
        struct stat status
        {};
        if (entry->d_type == DT_LNK ||
            (entry->d_type == DT_UNKNOWN &&
             fstatat(dirfd(listing.dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISLNK(status.st_mode)))
            found(dirfd(listing.dir), name);
    }
    if (errno != 0)
        throw failed();
}

// drives / name, as one text split once: a copy of `drives` with the name
// appended would be split again.
std::filesystem::path linkPath(const std::filesystem::path &drives, std::string_view name)
{
    std::string text = drives.native();
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text.append(name);
}

} // namespace

std::vector<DriveLink> driveLinks(const std::filesystem::path &drives)
{
    std::vector<DriveLink> links;
    forEachLinkEntry(drives, [&](int folder, std::string_view name) {
        // Read where the listing is: one call, and the link of this folder.
        char target[PATH_MAX];
        const ssize_t length = readlinkat(folder, name.data(), target, sizeof target);
        if (length > 0 && std::size_t(length) < sizeof target)
            links.push_back(
                {name[0], linkPath(drives, name), std::string(target, std::size_t(length))});
    });
    std::sort(links.begin(), links.end(),
              [](const DriveLink &a, const DriveLink &b) { return a.letter < b.letter; });
    return links;
}

std::string driveLetters(const std::filesystem::path &drives)
{
    std::string letters;
    forEachLinkEntry(drives, [&](int, std::string_view name) { letters += name[0]; });
    std::sort(letters.begin(), letters.end());
    return letters;
}

} // namespace platform
