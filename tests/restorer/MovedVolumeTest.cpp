/*
 * Checks that a slot's folder is still found after its volume is mounted somewhere else. One loop
 * volume is made for the whole suite and shared by the tests, which mount, bind, cover and move
 * it. A slot's volume and the path inside it are recorded with Module1::SetSlotVolume while the
 * volume is mounted; later the restorer, or platform::resolveSlotFolder directly, has to turn that
 * record back into a folder. If the volume cannot be made, the reason is kept and each test skips
 * itself.
 */
#include "platform/drives/Volumes.h"
#include "store/Module1.h"
#include "store/SlotStateText.h"
#include "store/SlotVolumes.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/mount.h>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::LoopVolume;
using testing_support::TempEnvironment;

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SlotFolder; a failed comparison then shows the folder and the volume.
void PrintTo(const SlotFolder &found, std::ostream *out)
{
    *out << "{" << found.folder << ", " << found.volume << "}";
}

} // namespace platform

namespace {

// A volume with a UUID of its own, mounted, moved and covered by each test in a
// mount namespace of the test program's own: the USB disk that comes back as
// /media/you/DISK1 where it was /media/you/DISK.
class MovedVolume : public testing::Test
{
protected:
    // Entering the private namespace comes first, so no mount is made outside it. A failure here
    // is not a test failure: it is stored in whyNot(), which SetUp reads before each test.
    static void SetUpTestSuite()
    {
        whyNot() = testing_support::enterPrivateMountNamespace();
        if (!whyNot().empty())
            return;
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/sorvane-volume-XXXXXX";
        if (!mkdtemp(name)) {
            whyNot() = "cannot make a scratch folder";
            return;
        }
        scratch() = name;
        // If this throws, scratch() is already set, so TearDownTestSuite still removes the folder.
        try {
            volume() = std::make_unique<LoopVolume>(scratch());
        } catch (const std::exception &error) {
            whyNot() = error.what();
        }
    }

    // The volume goes before the folder it was made in. After an early return in SetUpTestSuite
    // the pointer is null and the path empty, and both steps do nothing.
    static void TearDownTestSuite()
    {
        volume().reset();
        if (!scratch().empty())
            fs::remove_all(scratch());
    }

    // A skip here keeps the test body from running; TearDown still runs, with mounted_ empty.
    void SetUp() override
    {
        if (!whyNot().empty())
            GTEST_SKIP() << "needs root, mkfs.ext4 and losetup, for a loop device in a mount "
                            "namespace of the test's own: "
                         << whyNot();
    }

    // The latest mount goes first, since it may lie on an earlier one. Results are ignored because
    // a test may have unmounted or moved a point itself, and MNT_DETACH takes a mount away even
    // while it is in use.
    void TearDown() override
    {
        for (auto point = mounted_.rbegin(); point != mounted_.rend(); ++point)
            umount2(point->c_str(), MNT_DETACH);
    }

    // Every mount point a test uses goes through here, so that it is unmounted
    // before the test's folders are removed.
    const fs::path &mountedAt(const fs::path &point) { return mounted_.emplace_back(point); }

    // The point is recorded only once the mount has returned. The reference leads into mounted_,
    // which a later call may reallocate, so callers that need the path for longer copy it.
    const fs::path &mountVolume(const fs::path &point)
    {
        volume()->mount(point);
        return mountedAt(point);
    }

    // The form in which the store and SlotFolder name a volume.
    std::string uuidVolume() const { return "UUID=" + volume()->uuid(); }

    // A function-local static returned by reference lets the static suite functions fill and clear
    // it; it is null until SetUpTestSuite succeeds.
    static std::unique_ptr<LoopVolume> &volume()
    {
        static std::unique_ptr<LoopVolume> made;
        return made;
    }

private:
    // Empty means that the tests can run.
    static std::string &whyNot()
    {
        static std::string reason;
        return reason;
    }
    static fs::path &scratch()
    {
        static fs::path folder;
        return folder;
    }

    std::vector<fs::path> mounted_;
};

Finished runRestorer(const std::vector<std::string> &arguments, const fs::path &scratch)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return testing_support::runProgram(SORVBOOT, arguments, scratch);
}

// The line of `slot` in the output of sorvboot --status or --last.
std::string lineOf(const std::string &output, int slot)
{
    // The tab belongs to the match: without it, slot 1 would also match a line that starts with
    // 10.
    const std::string start = std::to_string(slot) + "\t";
    for (std::size_t at = 0; at < output.size();) {
        // Without a closing newline the line ends at the end of the text; at then becomes size + 1
        // and the loop stops.
        const std::size_t end = std::min(output.find('\n', at), output.size());
        if (output.compare(at, start.size(), start) == 0)
            return output.substr(at, end - at);
        at = end + 1;
    }
    // No line for the slot gives an empty string, which fails the comparisons made with it.
    return std::string();
}

} // namespace

// SetSlotVolume works out from the mounts which volume holds the folder and where inside it the
// folder lies, then adds both under [Volumes] without touching the text before.
TEST_F(MovedVolume, TheCreateKeepsTheVolumeAndThePathInsideItAfterTheSlotsOwnValues)
{
    TempEnvironment environment;
    const fs::path disk = mountVolume(environment.root() / "media" / "DISK");
    // The name holds the same = that parts a key from its value in the store; it is expected there
    // unescaped, as Inside0=/photos = 2024.
    const fs::path photos = disk / "photos = 2024";
    fs::create_directories(photos / "raw");
    // The folder reached through a link lies where the link leads.
    fs::create_directory_symlink(disk, environment.root() / "shortcut");
    // This mount's root is already /photos = 2024 inside the volume, so bound / "raw" has to be
    // recorded as /photos = 2024/raw and not as /raw.
    const fs::path bound = mountedAt(environment.root() / "bound");
    LoopVolume::bind(photos, bound);
    struct Case
    {
        const char *name;
        fs::path folder;
        std::string inside;
    };
    const Case cases[] = {
        {"a folder on the volume", photos, "/photos = 2024"},
        {"the volume's root", disk, "/"},
        {"through a link", environment.root() / "shortcut" / "photos = 2024" / "raw",
         "/photos = 2024/raw"},
        {"on a mount of a folder of the volume", bound / "raw", "/photos = 2024/raw"},
    };
    for (const Case &c : cases) {
        const std::string folder = c.folder.string();
        // Writing the whole store anew drops the [Volumes] section of the case before.
        environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + folder + "\n");
        Module1::SetSlotVolume(0, folder);
        EXPECT_EQ(environment.readStore(), "[Drive]\n0=Z\n[Folder]\n0=" + folder +
                                               "\n[Volumes]\nVolume0=" + uuidVolume() +
                                               "\nInside0=" + c.inside + "\n")
            << c.name;
    }

    // A folder beside the volume keeps nothing, and what was kept goes with it.
    Module1::SetSlotVolume(0, environment.root().string());
    // The last case left Volume0 and Inside0 in the store, so an empty place shows that they were
    // cleared.
    EXPECT_EQ(Module1::GetSlotVolume(0), platform::VolumePlace());
}

TEST_F(MovedVolume, TheRestoreMapsTheFolderWhereTheVolumeIsNowAndSaysSo)
{
    TempEnvironment environment;
    const fs::path media = environment.root() / "media";
    const fs::path photos = mountVolume(media / "DISK") / "photos";
    fs::create_directories(photos);
    const fs::path stays = environment.root() / "stays";
    fs::create_directories(stays);
    environment.writeStore("[Drive]\n0=Z\n1=Y\n[Folder]\n0=" + photos.string() +
                           "\n1=" + stays.string() + "\n");
    // Has to happen while the disk is still at DISK, since the volume is worked out from where the
    // folder lies now.
    Module1::SetSlotVolume(0, photos.string());
    Module1::SetSlotVolume(1, stays.string());
    const std::string store = environment.readStore();
    // Checked before the move: without the recorded volume the restore would have nothing to
    // search by.
    ASSERT_NE(store.find("Volume0=" + uuidVolume()), std::string::npos) << store;

    LoopVolume::move(media / "DISK", media / "DISK1");
    // The new point is recorded for TearDown; the old one stays in the list, where its unmount
    // simply fails.
    mountedAt(media / "DISK1");
    const fs::path found = media / "DISK1" / "photos";
    const Finished restore = runRestorer({}, environment.root());
    EXPECT_EQ(restore.status, 0) << restore.errors;
    const fs::path drives = environment.drivesFolder();
    EXPECT_EQ(fs::read_symlink(drives / "Z:"), found);
    EXPECT_EQ(fs::read_symlink(drives / "Y:"), stays);
    // The stored folder stays as the user chose it.
    EXPECT_EQ(environment.readStore(), store);

    // A filled volume says that the folder was found by its volume; an empty one goes with the
    // stored path.
    const platform::SlotFolder foundOn{found.string(), uuidVolume()};
    const Finished last = runRestorer({"--last"}, environment.root());
    EXPECT_EQ(lineOf(last.output, 0), "0\tmapped\tZ\t" + photos.string() + "\t" +
                                          Module1::FoundOnVolumeReason(photos.string(), foundOn));
    const Finished status = runRestorer({"--status"}, environment.root());
    EXPECT_EQ(status.status, 0) << status.output;
    EXPECT_EQ(lineOf(status.output, 0), "0\tlive\tZ\t" + photos.string() + "\t" +
                                            Module1::FoundOnVolumeText(photos.string(), foundOn));
}

TEST_F(MovedVolume, TheFolderIsFoundOnlyWhereAMountOfTheVolumeShowsIt)
{
    TempEnvironment environment;
    const fs::path root = environment.root();
    const fs::path stored = root / "media" / "DISK" / "photos" / "2024";
    const platform::VolumePlace place{uuidVolume(), "/photos/2024"};
    // The answer when nothing is found: the stored path unchanged, with no volume.
    const platform::SlotFolder notFound{stored.string(), ""};
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), place), notFound)
        << "the volume not mounted";

    const fs::path first = mountVolume(root / "first");
    fs::create_directories(first / "photos" / "2024");
    fs::create_directories(first / "other");
    // What covers it has a folder of that name, on another file system.
    LoopVolume::cover(first);
    // These land on the covering file system. The volume is still mounted underneath, so a search
    // that trusted the mount point alone would wrongly accept this folder.
    fs::create_directories(first / "photos" / "2024");
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), place), notFound)
        << "the only mount hidden under another";
    // Takes off the cover only; the volume itself stays mounted at first, which the bind below
    // needs.
    LoopVolume::unmount(first);

    LoopVolume::bind(first / "other", mountedAt(root / "part"));
    // Leaves part as the volume's one mount. It shows /other, and /photos/2024 does not lie under
    // that.
    LoopVolume::unmount(first);
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), place), notFound)
        << "a mount of another folder of the volume";

    // The folders made through first are on the volume itself, so they are here again.
    const fs::path again = mountVolume(root / "again");
    const fs::path photos = mountedAt(root / "photos");
    LoopVolume::bind(again / "photos", photos);
    LoopVolume::unmount(again);
    // The mount shows /photos of the volume, so taking that off /photos/2024 leaves 2024, to be
    // looked up below the mount point.
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), place),
              (platform::SlotFolder{(photos / "2024").string(), uuidVolume()}))
        << "a mount of a folder that holds it";
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), {uuidVolume(), "/photos/2025"}),
              (platform::SlotFolder{stored.string(), ""}))
        << "a folder the volume does not hold";

    // While the stored folder is there, it is the one.
    fs::create_directories(stored);
    // The stored folder wins although the volume still shows one at photos / "2024", and the empty
    // volume says that no search was needed.
    EXPECT_EQ(platform::resolveSlotFolder(stored.string(), place),
              (platform::SlotFolder{stored.string(), ""}));
}

// A follower waiting for a folder whose volume is not there names the volume,
// and maps the folder where the volume comes back, under another mount point.
TEST_F(MovedVolume, TheFollowerMapsTheFolderWhereTheVolumeComesBack)
{
    TempEnvironment environment;
    const fs::path media = environment.root() / "media";
    const fs::path photos = mountVolume(media / "DISK") / "photos";
    fs::create_directories(photos);
    environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + photos.string() + "\n");
    Module1::SetSlotVolume(0, photos.string());
    // The volume has to be gone before the follower starts, or its restore would map the folder at
    // once.
    LoopVolume::unmount(media / "DISK");
    const fs::path scratch = environment.root() / "follower";
    fs::create_directories(scratch);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing_support::RunningProgram follower(SORVBOOT, {"--follow"}, scratch);
    // Runs --status afresh at each call, so a poll sees the present state.
    const auto waiting = [&] {
        return lineOf(runRestorer({"--status"}, environment.root()).output, 0);
    };
    // Mounting before the follower waits could let its first restore find the folder, and the
    // waiting would go untested.
    ASSERT_TRUE(testing_support::waitFor([&] { return waiting().starts_with("0\twaiting\t"); },
                                         std::chrono::seconds(30)));
    EXPECT_EQ(waiting(), "0\twaiting\tZ\t" + photos.string() + "\tフォルダ「" + photos.string() +
                             "」（ボリューム " + uuidVolume() +
                             "）が現れるのを待っています。現れたらすぐにドライブを作成します"
                             "（sorvboot --follow）");

    mountVolume(media / "DISK1");
    const fs::path found = media / "DISK1" / "photos";
    // An empty result means that the follower did not end within 30 seconds.
    const std::optional<Finished> ended = follower.finish(std::chrono::seconds(30));
    ASSERT_TRUE(ended) << "the follower still waits";
    EXPECT_EQ(ended->status, 0) << ended->errors;
    EXPECT_EQ(fs::read_symlink(environment.drivesFolder() / "Z:"), found);
    const std::string last = lineOf(runRestorer({"--last"}, environment.root()).output, 0);
    // Only the beginning and the end of the line are compared; what stands after the opening
    // bracket is left open.
    EXPECT_TRUE(last.starts_with("0\tmapped\tZ\t" + photos.string() +
                                 "\tフォルダが現れたので、ログインの後で作成しました（"))
        << last;
    EXPECT_TRUE(last.ends_with(
        Module1::FoundOnVolumeReason(photos.string(), {found.string(), uuidVolume()})))
        << last;
}
