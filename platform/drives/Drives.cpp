/*
 * Turns the kernel's mount table into a list of mount points and finds the one a path lies on. The
 * table's text goes through parseMounts, which filters it without touching the disk, then
 * readMountedDrives drops what is not a folder and makes sure of the root. drives() asks a
 * replaceable source, the only state kept between calls. The lookups take the table as an
 * argument, so several questions can be put to one snapshot, and they normalise paths first
 * because matching compares text.
 */
#include "platform/drives/Drives.h"

#include "platform/PlatformError.h"
#include "platform/drives/MountInfo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view MountsFile = "/proc/self/mounts";

// Filesystems of the kernel and of the system's own running state: nothing on
// them is a folder a user would map.
constexpr std::array<std::string_view, 24> PseudoTypes = {
    "autofs",     "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
    "debugfs",    "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
    "mqueue",     "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
    "securityfs", "selinuxfs",   "squashfs", "sysfs",    "tracefs", "fuse.gvfsd-fuse",
};

// tmpfs holds the system's runtime space (/run, /dev/shm, /run/user/<uid>);
// only a tmpfs /tmp is a place where users put their own files.
bool keeps(std::string_view type, std::string_view mountPoint)
{
    // Asked before the type, so that a root on squashfs or tmpfs is still kept.
    if (mountPoint == "/")
        return true;
    if (type == "tmpfs")
        return mountPoint == "/tmp";
    return std::find(PseudoTypes.begin(), PseudoTypes.end(), type) == PseudoTypes.end();
}

// Works on the text alone: symbolic links are not followed and the path need not exist. With the
// current folder /home/u, "a/../b/" becomes "/home/u/b", and an empty path becomes the current
// folder itself.
std::string normalised(std::string_view path)
{
    std::filesystem::path absolute(path);
    if (absolute.is_relative())
        absolute = std::filesystem::current_path() / absolute;
    std::string text = absolute.lexically_normal().string();
    // lexically_normal keeps a trailing '/', which mount points do not have; the size test leaves
    // the root as "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// stat follows symbolic links; a path it cannot examine counts as no folder.
bool isFolder(const std::string &path)
{
    struct stat status
    {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The result points into `table`, so it holds only while that table lives unchanged; nullptr when
// nothing matches.
const std::string *longestHolder(const DriveTable &table, const std::string &path)
{
    const std::string *best = nullptr;
    for (const std::string &mountPoint : table) {
        if (pathHolds(mountPoint, path) && (!best || mountPoint.size() > best->size()))
            best = &mountPoint;
    }
    return best;
}

// Returned by reference, so that setDriveTableSource can exchange the function in place; empty
// until one is set.
DriveTableSource &source()
{
    static DriveTableSource current;
    return current;
}

} // namespace

DriveTable parseMounts(std::string_view mountsText)
{
    DriveTable table;
    std::istringstream lines{std::string(mountsText)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type))
            continue;
        // Decoded only after the line is split: decoded earlier, "/media/My\040Disk" would fall
        // into two fields at its blank.
        mountPoint = decodeMountField(mountPoint);
        if (!keeps(type, mountPoint))
            continue;
        if (std::find(table.begin(), table.end(), mountPoint) == table.end())
            table.push_back(mountPoint);
    }
    return table;
}

DriveTable readMountedDrives()
{
    std::ifstream file{std::string(MountsFile)};
    if (!file)
        throw Error("cannot read the mounted filesystems from " + std::string(MountsFile) + ": " +
                        std::strerror(errno),
                    Error::Kind::FileNotReadable);
    std::ostringstream text;
    text << file.rdbuf();
    DriveTable table = parseMounts(text.str());
    std::erase_if(table, [](const std::string &mountPoint) { return !isFolder(mountPoint); });
    // In a chroot or a container the root need not be a mount point of its own;
    // it is a drive all the same, the one that holds every other path.
    if (std::find(table.begin(), table.end(), "/") == table.end())
        table.insert(table.begin(), "/");
    return table;
}

DriveTableSource setDriveTableSource(DriveTableSource newSource)
{
    return std::exchange(source(), std::move(newSource));
}

DriveTable drives()
{
    return source() ? source()() : readMountedDrives();
}

std::string driveOf(const DriveTable &table, std::string_view path)
{
    const std::string target = normalised(path);
    const std::string *best = longestHolder(table, target);
    if (!best)
        throw Error("no drive holds the folder " + target);
    return *best;
}

std::string currentFolderOf(const DriveTable &table, std::string_view mountPoint)
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return std::string(mountPoint);
    const std::string folder = normalised(current.string());
    const std::string *drive = longestHolder(table, folder);
    // The drive is the deepest one: with "/" and "/media/usb" in the table and /media/usb/a
    // current, asking for "/" gives "/", not the current folder.
    return drive && *drive == mountPoint ? folder : std::string(mountPoint);
}

std::string readyFolderOf(const DriveTable &table, std::string_view mountPoint)
{
    const std::string folder = currentFolderOf(table, mountPoint);
    // Opening the folder is the test itself; the handle is closed on return, and unique_ptr does
    // not call closedir on a null one.
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(folder.c_str()), closedir);
    if (!listing)
        throw Error("the drive " + std::string(mountPoint) + " is not ready: cannot open " +
                    folder + ": " + std::strerror(errno));
    return folder;
}

} // namespace platform
