#include "platform/drives/Volumes.h"

#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/drives/MountInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char *MountInfoFile = "/proc/self/mountinfo";
constexpr const char *ByUuidFolder = "/dev/disk/by-uuid";
constexpr const char *SysDevBlock = "/sys/dev/block";

// A stack of devices deeper than this (an encrypted volume on a RAID on a
// partition ...) is not followed further; sysfs has no cycles, but a tree made
// by hand may.
constexpr int DeepestStack = 8;

std::optional<std::vector<MountEntry>> mountTable()
{
    try {
        if (const std::optional<std::string> text = readRegularFile(MountInfoFile))
            return parseMountInfo(*text);
    } catch (const Error &) {
    }
    return std::nullopt;
}

// The first line of a small sysfs file, without its line end; empty when it
// cannot be read.
std::string attribute(const fs::path &file)
{
    try {
        std::string text = readRegularFile(file).value_or(std::string());
        return text.substr(0, text.find('\n'));
    } catch (const Error &) {
        return std::string();
    }
}

bool present(const fs::path &path)
{
    struct stat status
    {};
    return stat(path.c_str(), &status) == 0;
}

// A USB host controller's root hub: "usb1", "usb2", ...
bool isUsbBus(const std::string &component)
{
    return component.size() > 3 && component.starts_with("usb") &&
           component.find_first_not_of("0123456789", 3) == std::string::npos;
}

bool comesAndGoes(const fs::path &device, int depth)
{
    for (const fs::path &component : device) {
        if (isUsbBus(component.string()))
            return true;
    }
    // A partition's disk, which has the attributes, is the folder above it.
    const fs::path disk = present(device / "partition") ? device.parent_path() : device;
    if (attribute(disk / "removable") == "1" || present(disk / "loop") ||
        attribute(disk / "device" / "type") == "SD")
        return true;
    if (depth >= DeepestStack)
        return false;
    std::error_code error;
    for (const fs::directory_entry &slave : fs::directory_iterator(device / "slaves", error)) {
        const fs::path below = fs::canonical(slave.path(), error);
        if (!error && comesAndGoes(below, depth + 1))
            return true;
    }
    return false;
}

// The device of the file system `mount` shows: its source's, when the source
// names a block device (a btrfs volume has a number of its own), else the one
// the table gives.
dev_t deviceOf(const MountEntry &mount)
{
    struct stat status
    {};
    if (mount.source.starts_with('/') && stat(mount.source.c_str(), &status) == 0 &&
        S_ISBLK(status.st_mode))
        return status.st_rdev;
    return makedev(mount.major, mount.minor);
}

bool isBlockDeviceSource(const MountEntry &mount)
{
    struct stat status
    {};
    return mount.source.starts_with('/') && stat(mount.source.c_str(), &status) == 0 &&
           S_ISBLK(status.st_mode);
}

// The name of `device`'s link in /dev/disk/by-uuid; empty when it has none.
std::string uuidOf(dev_t device)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(opendir(ByUuidFolder), closedir);
    if (!folder)
        return std::string();
    while (const dirent *entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        struct stat status
        {};
        if (name.front() != '.' &&
            stat((std::string(ByUuidFolder) + "/" + name).c_str(), &status) == 0 &&
            S_ISBLK(status.st_mode) && status.st_rdev == device)
            return name;
    }
    return std::string();
}

// The device /dev/disk/by-uuid names `uuid`; nullopt when none, or when `uuid`
// could name anything but an entry of that folder.
std::optional<dev_t> deviceOfUuid(std::string_view uuid)
{
    if (uuid.empty() || uuid.front() == '.' || uuid.find('/') != std::string_view::npos ||
        uuid.find('\0') != std::string_view::npos)
        return std::nullopt;
    struct stat status
    {};
    if (stat((std::string(ByUuidFolder) + "/" + std::string(uuid)).c_str(), &status) != 0 ||
        !S_ISBLK(status.st_mode))
        return std::nullopt;
    return status.st_rdev;
}

// What statx says of `path` (links followed): whether it is a folder, and the
// number of the mount that shows it, where the kernel tells it (5.8 and later).
struct FolderMount
{
    bool folder = false;
    std::optional<unsigned> mountId;
};

FolderMount folderMount(const std::string &path)
{
    struct statx status
    {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_MNT_ID, &status) != 0)
        return {};
    FolderMount found{S_ISDIR(status.stx_mode), std::nullopt};
    if (status.stx_mask & STATX_MNT_ID)
        found.mountId = unsigned(status.stx_mnt_id);
    return found;
}

// `folder` is a folder that `mount` itself shows, not one of a mount over it or
// of one that hides it.
bool isFolderOf(const std::string &folder, const MountEntry &mount)
{
    const FolderMount found = folderMount(folder);
    return found.folder && (!found.mountId || *found.mountId == mount.id);
}

} // namespace

bool detail::blockDeviceComesAndGoes(const fs::path &device)
{
    return comesAndGoes(device, 0);
}

std::optional<VolumePlace> volumePlaceOf(std::string_view folder)
{
    std::error_code error;
    const fs::path real = fs::canonical(fs::path(folder), error);
    const FolderMount found = error ? FolderMount() : folderMount(real.string());
    if (!found.folder)
        return std::nullopt;
    const auto table = mountTable();
    if (!table)
        return std::nullopt;
    const MountEntry *mount = mountHolding(*table, real.string(), found.mountId);
    if (!mount)
        return std::nullopt;
    VolumePlace place{std::string(), insidePath(*mount, real.string())};
    if (isBlockDeviceSource(*mount)) {
        const dev_t device = deviceOf(*mount);
        const fs::path sysfs =
            fs::canonical(fs::path(SysDevBlock) /
                              (std::to_string(major(device)) + ":" + std::to_string(minor(device))),
                          error);
        if (error || !detail::blockDeviceComesAndGoes(sysfs))
            return std::nullopt;
        const std::string uuid = uuidOf(device);
        if (uuid.empty())
            return std::nullopt;
        place.volume = std::string(UuidPrefix) + uuid;
    } else if (isShareType(mount->type) && !mount->source.empty()) {
        place.volume = mount->source;
    } else {
        return std::nullopt;
    }
    return place;
}

std::optional<std::string> folderOnMountedVolume(const VolumePlace &place)
{
    if (place.volume.empty() || place.inside.empty())
        return std::nullopt;
    const auto table = mountTable();
    if (!table)
        return std::nullopt;
    std::optional<dev_t> device;
    if (place.volume.starts_with(UuidPrefix)) {
        device = deviceOfUuid(std::string_view(place.volume).substr(UuidPrefix.size()));
        if (!device)
            return std::nullopt;
    }
    for (const MountEntry &mount : *table) {
        const bool ofVolume = device ? isBlockDeviceSource(mount) && deviceOf(mount) == *device
                                     : isShareType(mount.type) && mount.source == place.volume;
        if (!ofVolume)
            continue;
        if (const auto folder = folderAt(mount, place.inside); folder && isFolderOf(*folder, mount))
            return folder;
    }
    return std::nullopt;
}

SlotFolder resolveSlotFolder(const std::string &storedFolder, const VolumePlace &place)
{
    struct stat status
    {};
    if (place.volume.empty() ||
        (stat(storedFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
        return {storedFolder, {}};
    if (const auto found = folderOnMountedVolume(place))
        return {*found, place.volume};
    return {storedFolder, {}};
}

} // namespace platform
