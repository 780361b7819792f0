/*
 * Checks which block devices count as ones that come and go, which folders get a volume place, and
 * what a stored folder resolves to when a volume is kept beside it. The first test writes a small
 * sysfs-like tree with make and asks blockDeviceComesAndGoes about its folders. The other two run
 * against the mounts of the machine itself, so they use the environment's own folder, paths that
 * do not exist and volumes that cannot be found there.
 */
#include "platform/drives/Volumes.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// A block device's folder in a sysfs tree made for the test, with the
// attributes blockDeviceComesAndGoes reads.
struct Device
{
    // For a partition this is one level below the disk's folder, as sdb/sdb1 is; make takes the
    // parent for the disk.
    fs::path folder;
    bool partition = false;       // a partition of the disk in the folder above
    std::string removable = "0";  // the disk's
    std::string cardType;         // the disk's device/type: "SD", "MMC"
    bool loop = false;            // an attached loop device
    std::vector<fs::path> slaves; // the devices it is built on
};

// Attributes of the disk go into the disk's folder, so a partition's row fills in its parent as
// well, while partition, loop and slaves belong to the device's own folder. Rows that share a disk
// must therefore agree on its attributes: the rows for sda2 and sda both write the same removable
// file.
void make(const Device &device)
{
    fs::create_directories(device.folder);
    const fs::path disk = device.partition ? device.folder.parent_path() : device.folder;
    if (device.partition)
        writeFile(device.folder / "partition", "1\n");
    writeFile(disk / "removable", device.removable + "\n");
    if (!device.cardType.empty()) {
        fs::create_directories(disk / "device");
        writeFile(disk / "device" / "type", device.cardType + "\n");
    }
    if (device.loop)
        fs::create_directories(device.folder / "loop");
    if (!device.slaves.empty())
        fs::create_directories(device.folder / "slaves");
    // A link is named after the device it points to. Its target need not exist yet, since a
    // symbolic link may dangle until a later row makes the folder.
    for (const fs::path &slave : device.slaves)
        fs::create_directory_symlink(slave, device.folder / "slaves" / slave.filename());
}

} // namespace

TEST(BlockDeviceComesAndGoes, RemovableUsbLoopAndCardsAndWhatIsBuiltOnThem)
{
    TempEnvironment environment;
    const fs::path sys = environment.root() / "sys" / "devices";
    // This disk and the SATA one below both have removable 0 and no card type, so their different
    // answers rest on the path alone, where usb2 stands among the folders above the disk.
    const fs::path usb = sys / "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/"
                               "6:0:0:0/block/sdb";
    const fs::path sata = sys / "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    const fs::path reader = sys / "pci0000:00/0000:00:1d.0/host3/target3:0:0/3:0:0:0/block/sdc";
    // The SD card and the built-in memory both sit below an mmc_host with removable 0;
    // device/type, SD against MMC, is what tells them apart.
    const fs::path sd = sys / "platform/fe320000.mmc/mmc_host/mmc1/mmc1:aaaa/block/mmcblk1";
    const fs::path emmc = sys / "platform/fe310000.mmc/mmc_host/mmc0/mmc0:0001/block/mmcblk0";
    const fs::path virtualBlock = sys / "virtual/block";
    struct Case
    {
        const char *name;
        Device device;
        bool comesAndGoes;
    };
    // A device built on others takes its answer from them, through more than one level: dm-2
    // stands on the internal sda2 and on dm-0, dm-0 on the USB partition sdb1, and that one is
    // enough for true. dm-3 lists itself as its slave, so the walk has to end on a cycle instead
    // of following it for ever.
    const Case cases[] = {
        {"a partition of a USB disk", {usb / "sdb1", true, "0", "", false, {}}, true},
        {"a partition of an internal disk", {sata / "sda2", true, "0", "", false, {}}, false},
        {"a whole internal disk", {sata, false, "0", "", false, {}}, false},
        {"a removable medium on an internal bus",
         {reader / "sdc1", true, "1", "", false, {}},
         true},
        {"an SD card", {sd / "mmcblk1p1", true, "0", "SD", false, {}}, true},
        {"built-in flash memory", {emmc / "mmcblk0p2", true, "0", "MMC", false, {}}, false},
        {"a loop device", {virtualBlock / "loop3", false, "0", "", true, {}}, true},
        {"an encrypted volume on a USB disk",
         {virtualBlock / "dm-0", false, "0", "", false, {usb / "sdb1"}},
         true},
        {"an encrypted volume on an internal disk",
         {virtualBlock / "dm-1", false, "0", "", false, {sata / "sda2"}},
         false},
        {"a volume group over both",
         {virtualBlock / "dm-2", false, "0", "", false, {sata / "sda2", virtualBlock / "dm-0"}},
         true},
        {"a device built on itself",
         {virtualBlock / "dm-3", false, "0", "", false, {virtualBlock / "dm-3"}},
         false},
    };
    // The whole tree is made before the first question, so a device's slaves are in place whatever
    // order the rows stand in.
    for (const Case &c : cases)
        make(c.device);
    for (const Case &c : cases)
        EXPECT_EQ(platform::detail::blockDeviceComesAndGoes(c.device.folder), c.comesAndGoes)
            << c.name;
}

TEST(VolumePlaceOf, NoneForAFolderOnAVolumeThatStays)
{
    TempEnvironment environment;
    // The test's own folder lies on the system's file systems, which stay; one
    // that does not exist lies nowhere.
    EXPECT_EQ(platform::volumePlaceOf(environment.root().string()), std::nullopt);
    // A path that cannot be examined, the empty one included, gives no place and no exception.
    EXPECT_EQ(platform::volumePlaceOf((environment.root() / "missing").string()), std::nullopt);
    EXPECT_EQ(platform::volumePlaceOf(""), std::nullopt);
    EXPECT_EQ(platform::volumePlaceOf("/proc"), std::nullopt);
}

TEST(ResolveSlotFolder, TheStoredFolderUnlessItIsMissingAndItsVolumeHoldsItElsewhere)
{
    TempEnvironment environment;
    const std::string there = environment.root().string();
    const std::string missing = (environment.root() / "gone").string();
    // The rows for missing folders hold as long as neither this volume nor the share below is
    // mounted on the machine that runs the test.
    const platform::VolumePlace unknownVolume{"UUID=00000000-no-such-volume", "/gone"};
    const platform::VolumePlace unknownShare{"nowhere:/export", "/gone"};
    struct Case
    {
        const char *name;
        std::string stored;
        platform::VolumePlace place;
        platform::SlotFolder resolved;
    };
    // An existing folder wins before the place is looked at, and a missing one comes back
    // unchanged when its volume is not found, so the caller still has the stored path to show or
    // wait for. In the row with ../../vda the UUID would, used as a file name, lead out of the
    // folder it is looked up in.
    const Case cases[] = {
        {"an existing folder, nothing kept", there, {}, {there, ""}},
        {"an existing folder is used even with a volume kept", there, unknownVolume, {there, ""}},
        {"a missing folder, nothing kept", missing, {}, {missing, ""}},
        {"a missing folder on a volume not mounted", missing, unknownVolume, {missing, ""}},
        {"a missing folder on a share not mounted", missing, unknownShare, {missing, ""}},
        {"a UUID that would climb out of the links' folder",
         missing,
         {"UUID=../../vda", "/"},
         {missing, ""}},
        {"a place without an inside path", missing, {"UUID=x", ""}, {missing, ""}},
        {"an empty stored folder", "", {}, {"", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::resolveSlotFolder(c.stored, c.place), c.resolved) << c.name;
}
