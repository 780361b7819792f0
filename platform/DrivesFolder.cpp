#include "platform/DrivesFolder.h"

#include "platform/Environment.h"
#include "platform/Failure.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Every failure here leaves the drives folder unusable, whatever the step.
Error unusable(const std::string &what)
{
    return Error(what, Error::Kind::DrivesFolderUnusable);
}

// Creates the missing folders of `folder` one by one with mode 0700, so no folder
// of ours is ever open to others, not even for a moment.
void createPrivateFolders(const std::filesystem::path &folder)
{
    std::filesystem::path partial;
    for (const std::filesystem::path &part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw unusable(systemFailure("cannot create the drives folder", partial));
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw unusable("the drives folder " + folder.string() + " is not a folder");
}

// A folder under the shared /tmp may have been made in advance by someone else to
// catch our links: it must be a real folder, ours, and closed to others.
void requirePrivate(const std::filesystem::path &folder)
{
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0)
        throw unusable(systemFailure("cannot examine", folder));
    if (!S_ISDIR(status.st_mode))
        throw unusable(folder.string() + " is not a folder of its own");
    if (status.st_uid != getuid())
        throw unusable(folder.string() + " belongs to another user");
    if ((status.st_mode & 077) != 0)
        throw unusable(folder.string() + " is open to other users");
}

void makePrivate(const std::filesystem::path &folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw unusable(systemFailure("cannot create", folder));
    requirePrivate(folder);
}

std::filesystem::path userTempFolder()
{
    return "/tmp/sorvane-" + std::to_string(getuid());
}

} // namespace

std::filesystem::path drivesFolder()
{
    const std::string drives = environmentValue("SORVANE_DRIVES");
    if (!drives.empty())
        return drives;
    if (const std::filesystem::path runtime = xdgFolder("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime / "sorvane" / "drives";
    return userTempFolder() / "drives";
}

std::filesystem::path ensurePrivateDrivesFolder(const std::filesystem::path &userFolder)
{
    makePrivate(userFolder);
    const std::filesystem::path drives = userFolder / "drives";
    makePrivate(drives);
    return drives;
}

std::filesystem::path ensureDrivesFolder()
{
    const std::filesystem::path folder = drivesFolder();
    if (environmentValue("SORVANE_DRIVES").empty() && xdgFolder("XDG_RUNTIME_DIR").empty())
        return ensurePrivateDrivesFolder(userTempFolder());
    createPrivateFolders(folder);
    return folder;
}

} // namespace platform
