/*
 * Checks how mounted filesystems become a list of drives and how a path is matched against that
 * list. A drive is a mount point held as a string, and a DriveTable is the ordered list of them.
 * parseMounts builds a table from text in the format of /proc/mounts; driveOf, currentFolderOf and
 * readyFolderOf work on a table passed in, so their tests need no real mounts. The last test swaps
 * the table behind platform::drives() and checks that the real one returns.
 */
#include "platform/drives/Drives.h"
#include "platform/PlatformError.h"
#include "tests/platform/drives/ControlledDrives.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using platform::DriveTable;
using testing_support::ControlledDrives;
using testing_support::CurrentFolder;
using testing_support::TempEnvironment;

TEST(ParseMounts, KeepsTheFilesystemsAUserKeepsFilesOn)
{
    struct Case
    {
        const char *name;
        std::string text;
        DriveTable drives;
    };
    // The filesystem type decides, not the device, with two exceptions by mount point: / is kept
    // whatever its type, and tmpfs is kept at /tmp. An escape is a backslash with three octal
    // digits: \040 is 32, a blank, \011 a tab and \134 a backslash. In \09 the 9 is not octal, so
    // the text stays. A line without a type field is dropped, while a last line without a line
    // feed still counts.
    const Case cases[] = {
        {"disks in mount order",
         "/dev/sda2 / ext4 rw 0 0\n/dev/sda3 /home ext4 rw 0 0\n/dev/sdb1 /media/usb vfat rw 0 0\n",
         {"/", "/home", "/media/usb"}},
        {"kernel filesystems left out",
         "proc /proc proc rw 0 0\nsysfs /sys sysfs rw 0 0\ndevtmpfs /dev devtmpfs rw 0 0\n"
         "devpts /dev/pts devpts rw 0 0\ncgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
         "cgroup /sys/fs/cgroup/cpu cgroup rw 0 0\nmqueue /dev/mqueue mqueue rw 0 0\n"
         "/dev/sda2 / ext4 rw 0 0\nsystemd-1 /proc/sys/fs/binfmt_misc autofs rw 0 0\n",
         {"/"}},
        {"tmpfs only at /tmp",
         "tmpfs /run tmpfs rw 0 0\ntmpfs /dev/shm tmpfs rw 0 0\ntmpfs /run/user/1000 tmpfs rw 0 0\n"
         "tmpfs /tmp tmpfs rw 0 0\n",
         {"/tmp"}},
        {"package images left out", "/dev/loop0 /snap/core/1 squashfs ro 0 0\n", {}},
        {"the root of a container kept", "overlay / overlay rw 0 0\n", {"/"}},
        {"the root kept whatever its type",
         "rootfs / rootfs rw 0 0\ntmpfs / tmpfs rw 0 0\n",
         {"/"}},
        {"network and removable filesystems kept",
         "srv:/export /mnt/nfs nfs4 rw 0 0\n//srv/share /mnt/smb cifs rw 0 0\n"
         "/dev/sr0 /media/cdrom iso9660 ro 0 0\n/dev/sdc1 /media/disk fuseblk rw 0 0\n",
         {"/mnt/nfs", "/mnt/smb", "/media/cdrom", "/media/disk"}},
        {"escapes decoded",
         "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n/dev/sdc1 /media/a\\011b\\134c ext4 rw 0 0\n",
         {"/media/My Disk", "/media/a\tb\\c"}},
        {"a backslash without three octal digits kept",
         "/dev/sdb1 /media/x\\09 vfat rw 0 0\n/dev/sdc1 /media/y\\ ext4 rw 0 0\n",
         {"/media/x\\09", "/media/y\\"}},
        {"a point mounted twice listed once",
         "/dev/sda3 /home ext4 rw 0 0\n/dev/sdb1 /home xfs rw 0 0\n",
         {"/home"}},
        {"short lines ignored", "\n/dev/sda2\n/dev/sda3 /home\n/dev/sda2 / ext4 rw 0 0", {"/"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::parseMounts(c.text), c.drives) << c.name;
}

TEST(ReadMountedDrives, HoldsTheRootAndNoKernelFilesystem)
{
    // This reads the mounts of the machine running the test, so only facts expected of a Linux
    // system in general are checked, not an exact table.
    const DriveTable table = platform::readMountedDrives();
    EXPECT_NE(std::find(table.begin(), table.end(), "/"), table.end());
    for (const char *pseudo : {"/proc", "/sys", "/dev/pts"})
        EXPECT_EQ(std::find(table.begin(), table.end(), pseudo), table.end()) << pseudo;
}

TEST(DriveOf, IsTheLongestMountPointHoldingThePath)
{
    const DriveTable table = {"/", "/home", "/home/user/usb", "/media/My Disk"};
    struct Case
    {
        const char *name;
        const char *path;
        const char *drive;
    };
    // Matching goes by whole components once dot-dot is resolved. /homework shares its first
    // letters with /home but belongs to /, and /home/user/usb/../x becomes /home/user/x, which the
    // usb mount no longer holds, so /home wins.
    const Case cases[] = {
        {"root", "/", "/"},
        {"a folder on the root", "/usr/share", "/"},
        {"a mount point itself", "/home", "/home"},
        {"a folder below a mount point", "/home/user/docs", "/home"},
        {"the deepest mount point wins", "/home/user/usb/photos", "/home/user/usb"},
        {"a name that only begins like a mount point", "/homework", "/"},
        {"a trailing separator", "/home/", "/home"},
        {"dot-dot out of a mount point", "/home/user/usb/../x", "/home"},
        {"a blank in the mount point", "/media/My Disk/a", "/media/My Disk"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::driveOf(table, c.path), c.drive) << c.name;
}

TEST(DriveOf, ThrowsWhenNoDriveHoldsThePath)
{
    // Without / in the table nothing catches the remaining paths: /usr lies under neither entry,
    // and the caller gets an exception, not an empty string.
    EXPECT_THROW(platform::driveOf({"/home", "/media/usb"}, "/usr"), platform::Error);
    EXPECT_THROW(platform::driveOf({}, "/"), platform::Error);
}

TEST(CurrentFolderOf, IsTheProcessFolderOnItsDriveAndTheMountPointElsewhere)
{
    TempEnvironment environment;
    const std::filesystem::path drive = environment.root() / "drive";
    std::filesystem::create_directories(drive / "work");
    const DriveTable table = {"/", drive.string(), "/media/usb"};
    // Declared after environment and therefore destroyed before it.
    CurrentFolder inside(drive / "work");

    EXPECT_EQ(platform::currentFolderOf(table, drive.string()), (drive / "work").string());
    // By its path the process folder lies below / as well, but it belongs to the deeper mount
    // point, so / answers with itself.
    EXPECT_EQ(platform::currentFolderOf(table, "/"), "/");
    EXPECT_EQ(platform::currentFolderOf(table, "/media/usb"), "/media/usb");
}

TEST(CurrentFolderOf, IsTheMountPointWhenTheProcessFolderIsGone)
{
    TempEnvironment environment;
    const std::filesystem::path gone = environment.root() / "gone";
    std::filesystem::create_directories(gone);
    CurrentFolder inside(gone);
    // Linux lets an empty folder be removed while a process is in it. Asking for the current
    // folder then fails, and the mount point is the answer left.
    std::filesystem::remove(gone);

    EXPECT_EQ(platform::currentFolderOf({"/"}, "/"), "/");
}

TEST(ReadyFolderOf, OpensTheCurrentFolderOrReportsTheDriveNotReady)
{
    TempEnvironment environment;
    const std::filesystem::path drive = environment.root() / "drive";
    std::filesystem::create_directories(drive);
    const std::string missing = (environment.root() / "no medium").string();
    const DriveTable table = {"/", drive.string(), missing};

    EXPECT_EQ(platform::readyFolderOf(table, drive.string()), drive.string());
    try {
        platform::readyFolderOf(table, missing);
        // FAIL returns from the test and does not throw, so the handler below cannot mistake it
        // for the expected error.
        FAIL() << "a drive whose folder is missing counts as ready";
    } catch (const platform::Error &error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
}

TEST(DriveTableSource, ReplacesTheMountedDrivesUntilReset)
{
    const DriveTable table = {"/", "/media/usb"};
    {
        // The inner block limits the replacement: the constructor installs the table and keeps the
        // previous source, and the destructor puts that source back.
        ControlledDrives controlled(table);
        EXPECT_EQ(platform::drives(), table);
    }
    // Holds only if no mount changes between the two calls.
    EXPECT_EQ(platform::drives(), platform::readMountedDrives());
}
