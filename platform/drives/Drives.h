#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The drives of the folder picker's drive list. A drive is a mounted filesystem,
// named by its mount point: an absolute path without a trailing '/' except "/".
namespace platform {

using DriveTable = std::vector<std::string>;

// The drives in the text of /proc/self/mounts, in the order mounted: each mount
// point with its octal escapes (\040 and the like) decoded, a point mounted twice
// listed once. Left out are the kernel's and the system's own filesystems, which
// hold nothing a user keeps (proc, sysfs, cgroup, devpts, mqueue and the like),
// read-only images of packages (squashfs), and tmpfs everywhere but /tmp; the root
// is always kept, whatever its type, because every path lies on it.
DriveTable parseMounts(std::string_view mountsText);

// The drives mounted now: parseMounts of /proc/self/mounts, mount points that are
// not folders (a file bound over a file) left out, and the root first when the
// table does not list it (a chroot). Throws platform::Error when the table cannot
// be read.
DriveTable readMountedDrives();

// The seam for tests: replaces where drives() gets its table and returns what it
// did before. An empty function puts back readMountedDrives.
using DriveTableSource = std::function<DriveTable()>;
DriveTableSource setDriveTableSource(DriveTableSource source);

// The drive table of the source in use.
DriveTable drives();

// The drive of `path` in `table`: the longest mount point that is the path or one
// of its parent folders. A relative path is taken from the current folder. Throws
// platform::Error when no drive of the table holds the path.
std::string driveOf(const DriveTable &table, std::string_view path);

// The current folder of the drive mounted at `mountPoint` in `table`: the process's
// current folder when it lies on that drive, else the mount point. A process
// whose current folder has been removed has none, so the mount point it is.
std::string currentFolderOf(const DriveTable &table, std::string_view mountPoint);

// The folder to open for the drive mounted at `mountPoint`: its current folder.
// Throws platform::Error, the drive being not ready, when that folder cannot be
// opened for listing (a medium gone, a network share away, no permission).
std::string readyFolderOf(const DriveTable &table, std::string_view mountPoint);

} // namespace platform
