/*
 * Checks the reading of Linux mountinfo lines and the path arithmetic built on them.
 * parseMountInfoLine turns one line into a MountEntry or nothing, and parseMountInfo does so for a
 * whole text. On such a table mountHolding finds the mount a folder lies on, insidePath turns the
 * folder into a path counted from the filesystem's own root, and folderAt turns that path back
 * into a folder, possibly under another mount point. Tables and entries are written out by hand,
 * so the results do not depend on the machine's mounts.
 */
#include "platform/drives/MountInfo.h"

#include <gtest/gtest.h>
#include <ostream>

using platform::MountEntry;

namespace platform {

// GoogleTest finds PrintTo through the namespace of its argument, so it has to be declared in
// platform, beside MountEntry. A failed comparison then shows readable fields.
void PrintTo(const MountEntry &entry, std::ostream *out)
{
    *out << "{" << entry.id << " " << entry.major << ":" << entry.minor << " root=" << entry.root
         << " at=" << entry.mountPoint << " type=" << entry.type << " source=" << entry.source
         << "}";
}

} // namespace platform

namespace {

// A mount of a volume's folder `root` at `mountPoint`.
MountEntry shownAt(std::string root, std::string mountPoint)
{
    // Id, device, type and source are fixed fillers, since the insidePath and folderAt cases
    // differ only in root and mount point.
    return {1, 8, 1, std::move(root), std::move(mountPoint), "ext4", "/dev/sdb1"};
}

} // namespace

TEST(ParseMountInfo, TakesTheFieldsAroundTheOptionalOnes)
{
    struct Case
    {
        const char *name;
        std::string line;
        // nullopt means that the line is refused as a whole, with no partly filled entry. That
        // covers a device without its second number, a signed one such as -1:0, and a relative
        // mount point.
        std::optional<MountEntry> entry;
    };
    // Six fields come first, then any number of optional ones, a lone dash, the type and the
    // source. The search for the dash starts after the sixth field: in "84 28 0:61 / /mnt/x -
    // shared:1 - tmpfs none rw" the first dash is the sixth field itself, so the second one
    // separates. Fields end at each single blank, so the two blanks after tmpfs enclose an empty
    // source; merging them would make rw the source.
    const Case cases[] = {
        {"the kernel's example",
         "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue",
         MountEntry{36, 98, 0, "/mnt1", "/mnt/parent", "ext3", "/dev/root"}},
        {"no optional fields", "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard",
         MountEntry{28, 254, 0, "/", "/", "ext4", "/dev/vda"}},
        {"several optional fields",
         "61 28 8:17 / /media/you/DISK rw,nosuid shared:3 master:2 propagate_from:1 - vfat "
         "/dev/sdb1 rw,uid=1000",
         MountEntry{61, 8, 17, "/", "/media/you/DISK", "vfat", "/dev/sdb1"}},
        {"escapes in the root, the mount point and the source",
         "70 28 8:33 /a\\040b /media/you/My\\040Disk\\011x\\134y rw - ext4 /dev/odd\\040name rw",
         MountEntry{70, 8, 33, "/a b", "/media/you/My Disk\tx\\y", "ext4", "/dev/odd name"}},
        {"a line feed in a mount point", "71 28 8:34 / /media/a\\012b rw - ext4 /dev/sdc1 rw",
         MountEntry{71, 8, 34, "/", "/media/a\nb", "ext4", "/dev/sdc1"}},
        {"a network share",
         "80 28 0:52 / /mnt/nfs rw,relatime shared:40 - nfs4 server:/export rw,vers=4.2",
         MountEntry{80, 0, 52, "/", "/mnt/nfs", "nfs4", "server:/export"}},
        {"a FUSE share",
         "81 28 0:53 / /home/you/remote rw,nosuid,nodev - fuse.sshfs you@host:/srv rw",
         MountEntry{81, 0, 53, "/", "/home/you/remote", "fuse.sshfs", "you@host:/srv"}},
        {"a bind mount shows its root", "82 28 8:1 /srv/data /mnt/bound rw - ext4 /dev/sda1 rw",
         MountEntry{82, 8, 1, "/srv/data", "/mnt/bound", "ext4", "/dev/sda1"}},
        {"an empty source", "83 28 0:60 / /mnt/empty rw - tmpfs  rw",
         MountEntry{83, 0, 60, "/", "/mnt/empty", "tmpfs", ""}},
        {"a dash among the options is not the separator",
         "84 28 0:61 / /mnt/x - shared:1 - tmpfs none rw",
         MountEntry{84, 0, 61, "/", "/mnt/x", "tmpfs", "none"}},
        {"no separator", "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 ext3 /dev/root rw",
         std::nullopt},
        {"no source after the separator", "36 35 98:0 / /mnt rw - ext3", std::nullopt},
        {"a device that is not two numbers", "36 35 98 / /mnt rw - ext3 /dev/root rw",
         std::nullopt},
        {"a device with a sign", "36 35 -1:0 / /mnt rw - ext3 /dev/root rw", std::nullopt},
        {"a mount id that is not a number", "x 35 98:0 / /mnt rw - ext3 /dev/root rw",
         std::nullopt},
        {"a relative mount point", "36 35 98:0 / mnt rw - ext3 /dev/root rw", std::nullopt},
        {"too few fields", "36 35 98:0 /", std::nullopt},
        {"an empty line", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::parseMountInfoLine(c.line), c.entry) << c.name;
}

TEST(ParseMountInfo, KeepsTheTablesOrderAndLeavesOutLinesOfAnotherShape)
{
    // The two lines after the first are dropped without ending the parse, and the last line has no
    // line feed.
    const std::string text = "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                             "garbage\n"
                             "\n"
                             "61 28 8:17 / /media/you/DISK rw - vfat /dev/sdb1 rw\n"
                             "62 61 8:18 / /media/you/DISK rw - ext4 /dev/sdb2 rw";
    // Both mounts at /media/you/DISK stay, in the order of the text. mountHolding takes the later
    // of two on one point, so sorting or merging them would change its answer.
    const std::vector<MountEntry> expected = {
        {28, 254, 0, "/", "/", "ext4", "/dev/vda"},
        {61, 8, 17, "/", "/media/you/DISK", "vfat", "/dev/sdb1"},
        {62, 8, 18, "/", "/media/you/DISK", "ext4", "/dev/sdb2"},
    };
    EXPECT_EQ(platform::parseMountInfo(text), expected);
    // A closing line feed adds no entry.
    EXPECT_EQ(platform::parseMountInfo(text + "\n"), expected);
}

TEST(DecodeMountField, DecodesOnlyABackslashWithThreeOctalDigits)
{
    // \101 is 64 + 1 = 65, the letter A, and \377 is 255, which comes out as one raw byte, valid
    // UTF-8 or not. In \089 the 8 is no octal digit, and \04 has only two digits, so both stay as
    // written.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},   {"a\\040b", "a b"},         {"\\134", "\\"},
        {"end\\", "end\\"},   {"short\\04", "short\\04"}, {"not\\089octal", "not\\089octal"},
        {"\\101\\102", "AB"}, {"\\377", "\xff"},
    };
    for (const auto &[field, decoded] : cases)
        EXPECT_EQ(platform::decodeMountField(field), decoded) << field;
}

TEST(PathHolds, ComparesWholeComponents)
{
    struct Case
    {
        std::string folder;
        std::string path;
        bool holds;
    };
    // A bare prefix test would get /media/disk1 wrong: it begins with /media/disk, but the next
    // character is 1, not a slash. The folder / needs care of its own because it already ends in
    // the slash, and it holds absolute paths only.
    const Case cases[] = {
        {"/", "/", true},
        {"/", "/anything/below", true},
        {"/", "relative", false},
        {"/media/disk", "/media/disk", true},
        {"/media/disk", "/media/disk/a", true},
        {"/media/disk", "/media/disk1", false},
        {"/media/disk", "/media/dis", false},
        {"/media/disk", "/media", false},
        {"/media/disk", "/media/disk1/a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::pathHolds(c.folder, c.path), c.holds) << c.folder << " " << c.path;
}

TEST(MountHolding, TheLongestMountPointHoldingTheFolderTheLaterOnATie)
{
    // Entries 40 and 42 share a mount point. /media/you/DISK/a is held by 28, 40 and 42; their
    // mount points are 1, 15 and 15 characters long, so the tie between the last two goes to the
    // later, 42.
    const std::vector<MountEntry> table = {
        {28, 254, 0, "/", "/", "ext4", "/dev/vda"},
        {40, 8, 1, "/", "/media/you/DISK", "vfat", "/dev/sdb1"},
        {41, 8, 2, "/", "/media/you/DISK1", "ext4", "/dev/sdc1"},
        {42, 8, 3, "/", "/media/you/DISK", "ext4", "/dev/sdd1"},
        {43, 0, 50, "/", "/media/you/DISK/inner", "nfs4", "srv:/x"},
    };
    struct Case
    {
        const char *name;
        std::string folder;
        // Left empty, the longest mount point decides; a value limits the search to the entry with
        // that id.
        std::optional<unsigned> mountId;
        std::optional<unsigned> found; // the id of the entry found
    };
    // Id 40 reaches the mount that 42 hides. Id 41 is in the table but does not hold /home/you,
    // and the answer is then nothing: the search does not fall back to the root entry 28.
    const Case cases[] = {
        {"the root holds what nothing else does", "/home/you", {}, 28},
        {"the later of two on one point hides the earlier", "/media/you/DISK/a", {}, 42},
        {"a name that only starts like a mount point", "/media/you/DISK1/a", {}, 41},
        {"a mount point itself", "/media/you/DISK1", {}, 41},
        {"a mount below another", "/media/you/DISK/inner/b", {}, 43},
        {"the mount id picks the hidden one", "/media/you/DISK/a", 40, 40},
        {"an id of a mount that does not hold it", "/home/you", 41, std::nullopt},
        {"the root folder", "/", {}, 28},
    };
    for (const Case &c : cases) {
        const MountEntry *entry = platform::mountHolding(table, c.folder, c.mountId);
        // A null pointer means no mount was found. Turning it into nullopt lets hits and misses be
        // compared the same way, and a failure prints the id.
        EXPECT_EQ(entry ? std::optional<unsigned>(entry->id) : std::nullopt, c.found) << c.name;
    }
    // An empty table has not even a root entry, so callers must be ready for null.
    EXPECT_EQ(platform::mountHolding({}, "/home", {}), nullptr);
}

TEST(IsShareType, NetworkAndFuseFileSystemsButNotFuseblk)
{
    for (const char *type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs",
                             "fuse.rclone", "fuse", "ceph", "afs", "glusterfs", "davfs"})
        EXPECT_TRUE(platform::isShareType(type)) << type;
    // fuseblk serves local block devices, and nfsd and fusectl are kernel interfaces, though their
    // names begin like nfs and fuse. Matching on those beginnings alone would count them as
    // shares.
    for (const char *type : {"ext4", "vfat", "exfat", "fuseblk", "btrfs", "tmpfs", "nfsd",
                             "fusectl", "overlay", "iso9660", ""})
        EXPECT_FALSE(platform::isShareType(type)) << type;
}

TEST(InsidePath, TheFoldersPathFromTheFileSystemsRoot)
{
    struct Case
    {
        const char *name;
        MountEntry mount;
        std::string folder;
        std::string inside;
    };
    // The mount point is cut off the folder and the mount's root put in front: /mnt/bound/x/y
    // leaves /x/y, which gives /srv/data/x/y. Where the root or the mount point is /, no double
    // slash may appear and the result may not become empty. In each case the folder lies at or
    // below the mount point. The byte \xff is not valid UTF-8 and still passes unchanged.
    const Case cases[] = {
        {"below a mount of the whole volume", shownAt("/", "/media/you/DISK"),
         "/media/you/DISK/photos/2024", "/photos/2024"},
        {"the mount point itself", shownAt("/", "/media/you/DISK"), "/media/you/DISK", "/"},
        {"a bind mount of a subfolder", shownAt("/srv/data", "/mnt/bound"), "/mnt/bound/x/y",
         "/srv/data/x/y"},
        {"a bind mount's point", shownAt("/srv/data", "/mnt/bound"), "/mnt/bound", "/srv/data"},
        {"mounted at the root", shownAt("/", "/"), "/home/you", "/home/you"},
        {"the root of the root", shownAt("/", "/"), "/", "/"},
        {"a subfolder mounted at the root", shownAt("/sub", "/"), "/a", "/sub/a"},
        {"blanks and other bytes kept", shownAt("/", "/media/My Disk"), "/media/My Disk/a b/\xff=c",
         "/a b/\xff=c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::insidePath(c.mount, c.folder), c.inside) << c.name;
}

TEST(FolderAt, WhereAMountShowsAPathOfItsFileSystem)
{
    struct Case
    {
        const char *name;
        MountEntry mount;
        std::string inside;
        std::optional<std::string> folder;
    };
    // The reverse direction: the mount's root is cut off the inside path and the mount point put
    // in front, so /srv/data/x under root /srv leaves /data/x and gives /mnt/b/data/x. A root that
    // does not hold the path by whole components gives nothing, as /srv/dat with /srv/data. Paths
    // with dot, dot-dot, an empty component or a trailing slash are refused, not tidied up;
    // /../etc would otherwise lead out of the mount.
    const Case cases[] = {
        {"the whole volume elsewhere", shownAt("/", "/media/you/DISK1"), "/photos/2024",
         "/media/you/DISK1/photos/2024"},
        {"the volume's root", shownAt("/", "/media/you/DISK1"), "/", "/media/you/DISK1"},
        {"a bind mount that holds it", shownAt("/srv", "/mnt/b"), "/srv/data/x", "/mnt/b/data/x"},
        {"a bind mount that is it", shownAt("/srv/data", "/mnt/b"), "/srv/data", "/mnt/b"},
        {"a bind mount of another part", shownAt("/srv/other", "/mnt/b"), "/srv/data",
         std::nullopt},
        {"a bind mount whose name only starts alike", shownAt("/srv/dat", "/mnt/b"), "/srv/data",
         std::nullopt},
        {"mounted at the root", shownAt("/", "/"), "/a/b", "/a/b"},
        {"a relative inside path", shownAt("/", "/mnt"), "a/b", std::nullopt},
        {"an inside path that climbs out", shownAt("/", "/mnt"), "/../etc", std::nullopt},
        {"an inside path with a dot", shownAt("/", "/mnt"), "/a/./b", std::nullopt},
        {"an inside path with an empty component", shownAt("/", "/mnt"), "/a//b", std::nullopt},
        {"an inside path with a trailing slash", shownAt("/", "/mnt"), "/a/", std::nullopt},
        {"an empty inside path", shownAt("/", "/mnt"), "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::folderAt(c.mount, c.inside), c.folder) << c.name;
}

TEST(FolderAt, GivesBackWhatInsidePathTook)
{
    // Both entries show the same root at different points, like one volume mounted again
    // elsewhere.
    const MountEntry made = shownAt("/srv", "/media/you/DISK");
    const MountEntry again = shownAt("/srv", "/run/media/you/other place");
    // Each rest is empty or begins with a slash, because it is appended straight to the mount
    // point. /a b/c becomes /srv/a b/c inside the filesystem and then /run/media/you/other place/a
    // b/c; the empty one becomes /srv and then the new mount point itself.
    for (const std::string rest : {"", "/a", "/a b/c", "/\xfe\xff"}) {
        const std::string inside = platform::insidePath(made, made.mountPoint + rest);
        EXPECT_EQ(platform::folderAt(again, inside), again.mountPoint + rest) << rest;
    }
}
