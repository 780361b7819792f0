#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Volumes that come and go (a USB disk, a card, a disk image, a network share)
// and may come back under another mount point: where a folder lies on one, and
// where that place is now. Reads /proc/self/mountinfo, /sys/dev/block and
// /dev/disk/by-uuid; changes nothing.
namespace platform {

// The prefix of a volume named by its file system's UUID, as /etc/fstab names it.
inline constexpr std::string_view UuidPrefix = "UUID=";

// Where a folder lies: on which volume, and at which path inside it.
struct VolumePlace
{
    // "UUID=<uuid>" for a file system on a block device; for a network or FUSE
    // share, which has no UUID, its source as mounted ("server:/export",
    // "//server/share", "user@host:/path"): the same share mounted from another
    // source is not found again.
    std::string volume;
    std::string inside; // absolute, from the file system's root: "/photos/2024"
    bool operator==(const VolumePlace &) const = default;
};

// The place of `folder` (links resolved) when the volume that holds it comes and
// goes: a network or FUSE share, or a file system on a block device that is
// removable, on USB, an SD card, a loop device (a disk image), or a mapping of
// the device mapper (an encrypted volume) over one of those, and that has a UUID
// in /dev/disk/by-uuid. nullopt for a folder that does not exist, one on any
// other volume, or when the table cannot be read. Never throws.
std::optional<VolumePlace> volumePlaceOf(std::string_view folder);

// The folder at `place` now: of the mounts of the volume `place.volume` (a file
// system whose device /dev/disk/by-uuid names by the UUID, or a share of that
// source), in the table's order, the first that shows `place.inside` as a
// folder of that mount. nullopt when none does, when `place` is incomplete, or
// when the table cannot be read. Never throws.
std::optional<std::string> folderOnMountedVolume(const VolumePlace &place);

// The folder a restore maps for a slot: `storedFolder` when it is a folder, or
// when nothing is kept of its volume; else, the stored folder being missing, the
// same folder on its volume mounted elsewhere (folderOnMountedVolume), when it is
// there. `volume` is not empty exactly when the folder was found that way.
struct SlotFolder
{
    std::string folder;
    std::string volume; // the volume it was found on: VolumePlace::volume
    bool foundOnVolume() const { return !volume.empty(); }
    bool operator==(const SlotFolder &) const = default;
};
SlotFolder resolveSlotFolder(const std::string &storedFolder, const VolumePlace &place);

namespace detail {

// Whether the block device whose folder in sysfs is `device` (a folder under
// /sys/devices, links resolved) comes and goes, by the rules of volumePlaceOf:
// its disk's `removable` is 1, it sits below a USB controller, it is a loop
// device or an SD card, or it is built (device mapper, md) on one that is.
bool blockDeviceComesAndGoes(const std::filesystem::path &device);

} // namespace detail

} // namespace platform
