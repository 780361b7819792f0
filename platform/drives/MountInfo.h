#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The kernel's table of mounts as /proc/self/mountinfo gives it, and what a
// folder's place in it is: pure text in, values out, nothing read from disk.
namespace platform {

// One line of the table: fields 1, 3, 4 and 5 and the two after the " - " that
// ends the optional fields. Paths and names have their octal escapes decoded.
struct MountEntry
{
    unsigned id = 0;    // the mount's number, as statx's stx_mnt_id gives it
    unsigned major = 0; // the file system's device as the kernel numbers it
    unsigned minor = 0;
    std::string root;       // the folder of the file system shown at the mount point
    std::string mountPoint; // where it is shown
    std::string type;       // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;     // "/dev/sdb1", "server:/export", "//server/share", ...
    bool operator==(const MountEntry &) const = default;
};

// `field` with the kernel's escapes decoded: a backslash and three octal digits
// stand for the byte they give (a blank, a tab, a line feed, a backslash); any
// other backslash is itself.
std::string decodeMountField(std::string_view field);

// The entry of one line of /proc/self/mountinfo (without its line end); nullopt
// when the line is not of that shape (too few fields, no " - " separator, a
// device that is not two numbers, paths that are not absolute).
std::optional<MountEntry> parseMountInfoLine(std::string_view line);

// Every entry of the table's `text`, in its order (the order mounted); lines
// not of the table's shape are left out.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// True when `path` is `folder` or lies below it, comparing whole components:
// "/media/disk" holds "/media/disk/a" but not "/media/disk1". Both are absolute
// and lexically normal, without a trailing '/' except the root "/".
bool pathHolds(std::string_view folder, std::string_view path);

// The entry whose mount point shows `folder` (absolute, lexically normal, links
// resolved): of the entries whose mount point holds it, and whose id is `mountId`
// when given (what statx says of the folder, which tells a mount from one that
// hides it or that it hides), the one with the longest mount point, the later on
// a tie, as a later mount on the same point hides the earlier. nullptr when none.
const MountEntry *mountHolding(const std::vector<MountEntry> &table, std::string_view folder,
                               std::optional<unsigned> mountId = {});

// True for the file systems whose files live on another machine or behind a
// program of the user's (FUSE): their identity is their source, not a UUID.
// nfs, nfs4, cifs, smb3, smbfs, ncpfs, afs, ceph, glusterfs, sshfs, davfs,
// "fuse" and every "fuse.<program>"; not "fuseblk", whose source is a device.
bool isShareType(std::string_view type);

// Where `folder`, which `mount` shows (pathHolds(mount.mountPoint, folder)), lies
// inside the file system: the mount's root joined with the folder's path below
// the mount point; "/" for the file system's root.
std::string insidePath(const MountEntry &mount, std::string_view folder);

// The folder at which `mount` shows the path `inside` of its file system: the
// mount point joined with what `inside` has below the mount's root; nullopt when
// the mount shows only a part of the file system that does not hold it, or when
// `inside` is not absolute and lexically normal.
std::optional<std::string> folderAt(const MountEntry &mount, std::string_view inside);

} // namespace platform
