#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::readFile;
using testing_support::RunningProgram;
using testing_support::runProgram;
using testing_support::TempEnvironment;
using testing_support::waitFor;

namespace {

// Far above what a follower needs to see a change: a guard, not a measure.
constexpr std::chrono::seconds Generous(30);

class FollowProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        fs::create_directories(scratch());
        fs::create_directories(followerScratch());
        fs::create_directories(environment_.drivesFolder());
    }

    std::unique_ptr<RunningProgram> follow() const
    {
        return std::make_unique<RunningProgram>(SORVBOOT, std::vector<std::string>{"--follow"},
                                                followerScratch());
    }

    Finished run(const std::string &option) const
    {
        return runProgram(SORVBOOT, {option}, scratch());
    }

    // The line of `slot` that `option` (--status, --last) prints.
    std::string lineOf(const std::string &option, int slot) const
    {
        std::istringstream lines(run(option).output);
        const std::string start = std::to_string(slot) + '\t';
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(start))
                return line;
        return {};
    }

    // Whether a follower has written that it waits for `slot`.
    bool waitsFor(int slot) const
    {
        return readFile(environment_.root() / "waiting").find('\n' + std::to_string(slot) + '\t') !=
               std::string::npos;
    }

    bool mapped(char letter) const
    {
        std::error_code error;
        return fs::is_symlink(environment_.drivesFolder() / std::string{letter, ':'}, error);
    }

    const fs::path &root() const { return environment_.root(); }
    fs::path scratch() const { return root() / "scratch"; }
    fs::path followerScratch() const { return root() / "follower-scratch"; }

    TempEnvironment environment_;
};

// The processor time a process has used, in clock ticks (user and system).
long cpuTicks(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    return std::stol(values.at(11)) + std::stol(values.at(12));
}

// Whether process `pid` has an inotify watch on `folder`: the kernel lists
// every watch of an inotify descriptor, with the inode it watches in hex, in
// that descriptor's fdinfo.
bool watches(pid_t pid, const fs::path &folder)
{
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    std::ostringstream inode;
    inode << " ino:" << std::hex << status.st_ino << ' ';
    std::error_code error;
    for (const fs::directory_entry &entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fdinfo", error)) {
        std::istringstream lines(readFile(entry.path()));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("inotify wd:") && line.find(inode.str()) != std::string::npos)
                return true;
    }
    return false;
}

} // namespace

// A folder made after the restore under a folder that was there is mapped, with
// its place and its line in the login report; meanwhile the slot is waiting,
// and the follower sleeps; with nothing left to wait for it ends.
TEST_F(FollowProcess, AFolderMadeLaterIsMappedAndTheFollowerEnds)
{
    const fs::path later = root() / "disk" / "later";
    fs::create_directories(later.parent_path());
    fs::create_directories(root() / "present");
    environment_.writeStore("[Drive]\n2=Z\n4=Y\n[Folder]\n2=" + later.string() +
                            "\n4=" + (root() / "present").string() + "\n");
    const auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return waitsFor(2); }, Generous));
    EXPECT_TRUE(mapped('Y'));
    EXPECT_EQ(lineOf("--status", 2), "2\twaiting\tZ\t" + later.string() + "\tフォルダ「" +
                                         later.string() +
                                         "」が現れるのを待っています。現れたらすぐにドライブを"
                                         "作成します（sorvboot --follow）");
    EXPECT_EQ(run("--status").status, 1);

    // Asleep: a busy loop would use about a tick of every one that passes.
    const long before = cpuTicks(follower->pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_LE(cpuTicks(follower->pid()) - before, 3);

    fs::create_directory(later);
    ASSERT_TRUE(waitFor([&] { return mapped('Z'); }, Generous));
    const std::optional<Finished> ended = follower->finish(Generous);
    ASSERT_TRUE(ended) << "the follower still runs with nothing to wait for";
    EXPECT_EQ(ended->status, 0) << ended->errors;
    EXPECT_FALSE(fs::exists(root() / "waiting"));
    EXPECT_TRUE(lineOf("--last", 2)
                    .starts_with("2\tmapped\tZ\t" + later.string() +
                                 "\tフォルダが現れたので、ログインの後で作成しました（"))
        << lineOf("--last", 2);
    EXPECT_TRUE(lineOf("--last", 4).starts_with("4\tmapped\tY\t"));
    EXPECT_EQ(lineOf("--status", 2),
              "2\tlive\tZ\t" + later.string() + "\tZ: は「" + later.string() + "」を指しています");
    EXPECT_NE(readFile(environment_.gtkBookmarksPath()).find(" Z: later"), std::string::npos);
}

// The watch moves down the way as each folder appears, and follows a link whose
// target comes later.
TEST_F(FollowProcess, TheWatchFollowsTheWayDownAndThroughALink)
{
    const fs::path deep = root() / "a" / "b" / "c";
    fs::create_directory_symlink(root() / "target", root() / "link");
    environment_.writeStore("[Drive]\n0=X\n1=W\n[Folder]\n0=" + deep.string() +
                            "\n1=" + (root() / "link" / "data").string() + "\n");
    const auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return waitsFor(0) && waitsFor(1); }, Generous));
    // The session folder is watched from the start, a folder off the way never.
    EXPECT_TRUE(watches(follower->pid(), root()));
    EXPECT_FALSE(watches(follower->pid(), environment_.windowsDirectory()));

    for (const fs::path &step : {root() / "a", root() / "a" / "b"}) {
        fs::create_directory(step);
        ASSERT_TRUE(waitFor([&] { return watches(follower->pid(), step); }, Generous)) << step;
        EXPECT_FALSE(mapped('X'));
    }
    fs::create_directory(deep);
    EXPECT_TRUE(waitFor([&] { return mapped('X'); }, Generous));
    fs::create_directories(root() / "target" / "data");
    EXPECT_TRUE(waitFor([&] { return mapped('W'); }, Generous));
    const std::optional<Finished> ended = follower->finish(Generous);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->errors;
}

// A disk that comes with a mount: a bind mount of a folder holding the slot's
// folder, and an empty tmpfs in which the folder is made after it is mounted.
TEST_F(FollowProcess, AFolderOnAFileSystemMountedLaterIsMapped)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        GTEST_SKIP() << "no mount namespace for the test: " << std::strerror(errno);
    const fs::path disk = root() / "media" / "DISK";
    const fs::path card = root() / "media" / "CARD";
    fs::create_directories(disk);
    fs::create_directories(card);
    fs::create_directories(root() / "source" / "data");
    environment_.writeStore("[Drive]\n0=Z\n1=Y\n[Folder]\n0=" + (disk / "data").string() +
                            "\n1=" + (card / "photos").string() + "\n");
    const auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return waitsFor(0) && waitsFor(1); }, Generous));

    ASSERT_EQ(::mount((root() / "source").c_str(), disk.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    EXPECT_TRUE(waitFor([&] { return mapped('Z'); }, Generous));
    ASSERT_EQ(::mount("sorvane-test", card.c_str(), "tmpfs", 0, "size=1m"), 0)
        << std::strerror(errno);
    fs::create_directory(card / "photos");
    EXPECT_TRUE(waitFor([&] { return mapped('Y'); }, Generous));
    const std::optional<Finished> ended = follower->finish(Generous);
    EXPECT_TRUE(lineOf("--status", 0).starts_with("0\tlive\t"));
    EXPECT_TRUE(lineOf("--status", 1).starts_with("1\tlive\t"));
    ::umount2(disk.c_str(), MNT_DETACH);
    ::umount2(card.c_str(), MNT_DETACH);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->errors;
}

// The end of the session ends the follower and its waiting file; a follower
// killed outright leaves its file, which is not taken for one that waits.
TEST_F(FollowProcess, EndsAtTheSessionsEndAndAKilledOnesFileIsNotWaiting)
{
    const fs::path never = root() / "never";
    environment_.writeStore("[Drive]\n3=Z\n[Folder]\n3=" + never.string() + "\n");
    const std::string missing = "3\tmissing\tZ\t" + never.string() + "\tフォルダ「" +
                                never.string() + "」がないか、フォルダではありません";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        auto follower = follow();
        ASSERT_TRUE(waitFor([&] { return waitsFor(3); }, Generous));
        EXPECT_TRUE(lineOf("--status", 3).starts_with("3\twaiting\t"));
        kill(follower->pid(), signal);
        const std::optional<Finished> ended = follower->finish(Generous);
        ASSERT_TRUE(ended) << strsignal(signal);
        EXPECT_EQ(ended->status, 0) << ended->errors;
        EXPECT_FALSE(fs::exists(root() / "waiting")) << strsignal(signal);
        EXPECT_EQ(lineOf("--status", 3), missing);
    }

    // One follower per session: a second one restores and leaves it the waiting.
    auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return waitsFor(3); }, Generous));
    const std::optional<Finished> second =
        testing_support::runProgramWithin(SORVBOOT, {"--follow"}, scratch(), Generous);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 0);
    EXPECT_NE(second->errors.find("another sorvboot --follow of this session waits already"),
              std::string::npos)
        << second->errors;
    EXPECT_TRUE(lineOf("--status", 3).starts_with("3\twaiting\t"));

    kill(follower->pid(), SIGKILL);
    follower->finish(Generous);
    EXPECT_TRUE(fs::exists(root() / "waiting"));
    EXPECT_EQ(lineOf("--status", 3), missing);
    // The next follower takes the lock the killed one left, and its own file.
    auto next = follow();
    ASSERT_TRUE(
        waitFor([&] { return lineOf("--status", 3).starts_with("3\twaiting\t"); }, Generous));
}

// The folder that holds the drives folder going (the runtime folder removed or
// unmounted at logout) is the end of the session.
TEST_F(FollowProcess, EndsWhenTheFolderOfTheDrivesGoes)
{
    const fs::path session = root() / "session";
    const testing_support::ScopedVariable drives("SORVANE_DRIVES", (session / "drives").string());
    environment_.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + (root() / "never").string() + "\n");
    auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return fs::exists(session / "waiting"); }, Generous));
    fs::remove_all(session);
    const std::optional<Finished> ended = follower->finish(Generous);
    ASSERT_TRUE(ended) << "the follower outlived its session";
    EXPECT_EQ(ended->status, 0) << ended->errors;
}

// A follower that cannot watch (the user's inotify watches used up, as
// programs that watch whole trees do) ends, saying why, and takes its waiting
// file with it: nothing waits any more. The limit is set in a user namespace
// of the follower's own, so that nothing else on the machine meets it.
TEST_F(FollowProcess, AFollowerThatCannotWatchTakesItsWaitingFileWithIt)
{
    const fs::path later = root() / "disk" / "later";
    fs::create_directories(later.parent_path());
    environment_.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + later.string() + "\n");
    // One watch: the session folder's; the folder on the way to the slot's is
    // one too many.
    const std::optional<Finished> ended = testing_support::runProgramWithin(
        "/usr/bin/unshare",
        {"--user", "--map-root-user", "/bin/sh", "-c",
         "echo 1 >/proc/sys/user/max_inotify_watches || exit 77; exec \"$0\" --follow", SORVBOOT},
        followerScratch(), Generous);
    ASSERT_TRUE(ended) << "the follower still runs";
    if (ended->status == 77)
        GTEST_SKIP() << "no user namespace with its own inotify limits: " << ended->errors;
    EXPECT_EQ(ended->status, 1);
    EXPECT_NE(ended->errors.find("cannot watch " + later.parent_path().string() +
                                 ": No space left on device"),
              std::string::npos)
        << ended->errors;
    EXPECT_FALSE(fs::exists(root() / "waiting"));
    EXPECT_TRUE(lineOf("--status", 0).starts_with("0\tmissing\t")) << lineOf("--status", 0);
}

// A letter something else took meanwhile is left as it is, and the slot is
// reported refused; a slot changed in the manager meanwhile is not mapped from
// the values the restore read.
TEST_F(FollowProcess, NeitherATakenLetterNorAChangedSlotIsMapped)
{
    const fs::path zLater = root() / "z-later";
    const fs::path yLater = root() / "y-later";
    fs::create_directories(root() / "other");
    environment_.writeStore("[Drive]\n0=Z\n1=Y\n[Folder]\n0=" + zLater.string() +
                            "\n1=" + yLater.string() + "\n");
    const auto follower = follow();
    ASSERT_TRUE(waitFor([&] { return waitsFor(0) && waitsFor(1); }, Generous));
    fs::create_directory_symlink(root() / "other", environment_.drivesFolder() / "Z:");
    // As the manager writes it: the follower looks at the store at any moment
    // from now on, and a store read half-written would be a slot changed.
    environment_.replaceStore("[Drive]\n0=Z\n1=Y\n[Folder]\n0=" + zLater.string() +
                              "\n1=" + (root() / "chosen-anew").string() + "\n");
    fs::create_directory(zLater);
    fs::create_directory(yLater);

    const std::optional<Finished> ended = follower->finish(Generous);
    ASSERT_TRUE(ended) << "the follower still runs with nothing to wait for";
    EXPECT_EQ(ended->status, 0) << ended->errors;
    EXPECT_EQ(fs::read_symlink(environment_.drivesFolder() / "Z:"), root() / "other");
    EXPECT_FALSE(mapped('Y'));
    EXPECT_EQ(lineOf("--last", 0),
              "0\trefused\tZ\t" + zLater.string() +
                  "\tフォルダが現れたときには、ドライブ名がほかで使われていたので作成しません"
                  "でした（Z: は別の場所「" +
                  (root() / "other").string() + "」を指しています）");
    EXPECT_TRUE(lineOf("--last", 1).starts_with("1\tskipped\tY\t" + yLater.string()));
}

// With nothing missing the follower is gone as soon as the restore is done, as
// plain sorvboot is gone at once even with a folder missing.
TEST_F(FollowProcess, NothingMissingNothingToWaitFor)
{
    fs::create_directories(root() / "here");
    environment_.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + (root() / "here").string() + "\n");
    const std::optional<Finished> follow =
        testing_support::runProgramWithin(SORVBOOT, {"--follow"}, scratch(), Generous);
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->status, 0) << follow->errors;
    EXPECT_TRUE(mapped('Z'));

    environment_.writeStore("[Drive]\n1=Y\n[Folder]\n1=" + (root() / "gone").string() + "\n");
    const std::optional<Finished> plain =
        testing_support::runProgramWithin(SORVBOOT, {}, scratch(), Generous);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 0) << plain->errors;
    EXPECT_FALSE(fs::exists(root() / "waiting"));
    EXPECT_FALSE(fs::exists(root() / "follow.lock"));
}
