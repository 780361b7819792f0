/*
 * Runs the restorer, and for the option checks the manager too, as separate processes and compares
 * their output, error text and exit status. The fixture prepares folders, a store and an entry for
 * the letter Z on disk before the start, because the child process can see nothing else of the
 * test. A slot's line has five fields parted by tabs: number, state, letter, folder and reason.
 * Snapshots of the tree before and after show that asking for a status, the last restore or the
 * help makes and removes nothing.
 */
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::runProgram;
using testing_support::TempEnvironment;
using testing_support::tree;

namespace {

// How a row's fixture holds the letter Z in the drives folder.
enum class Entry { None, LinkToFolder, LinkElsewhere, Folder, File, LinkInAnOpenDrivesFolder };

// One case for slot 4: what the store and the drives folder hold, then what must come out. The
// texts are written before the root's path is known, so folder and reason pass through expand
// first.
struct StateRow
{
    const char *state;
    std::string letter;
    std::string folder; // "<root>" stands for the fixture's folder
    Entry entry;
    std::string reason;
    int exitStatus;
};

const std::string Unset = "ドライブ名が設定されていません";

// Each test starts with a new root that holds 作業, the folder the rows map, and "other", which
// serves as the wrong target. The drives folder is made here as well, so that hold can put an
// entry in it without a restore before.
class StatusProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(scratch());
        fs::create_directories(root() / "作業");
        fs::create_directories(root() / "other");
        fs::create_directories(environment_.drivesFolder());
    }

    // Passing {} is not the same as leaving the argument out: it gives an empty list, and the
    // program then does a real restore.
    Finished status(const std::vector<std::string> &arguments = {"--status"}) const
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return runProgram(SORVBOOT, arguments, scratch());
    }

    void hold(Entry entry) const
    {
        const fs::path link = environment_.drivesFolder() / "Z:";
        // Removes a link itself and not the folder behind it, so 作業 is still there for the next
        // row. A real folder or file left by an earlier row goes too.
        fs::remove_all(link);
        // Takes back the mode that LinkInAnOpenDrivesFolder sets, so that an open folder from one
        // call does not decide the state found after the next.
        fs::permissions(environment_.drivesFolder(), fs::perms::owner_all);
        switch (entry) {
        case Entry::None:
            break;
        case Entry::LinkToFolder:
            fs::create_directory_symlink(root() / "作業", link);
            break;
        case Entry::LinkElsewhere:
            fs::create_directory_symlink(root() / "other", link);
            break;
        case Entry::Folder:
            fs::create_directory(link);
            break;
        case Entry::File:
            std::ofstream(link) << "x";
            break;
        case Entry::LinkInAnOpenDrivesFolder:
            fs::create_directory_symlink(root() / "作業", link);
            // The mode is set on the existing folder, where the umask takes nothing away, so it is
            // exactly the 0777 that the expected reason quotes.
            fs::permissions(environment_.drivesFolder(), fs::perms::all);
            break;
        }
    }

    std::string expand(std::string text) const
    {
        // The number 6 in the replacement is the length of "<root>". With the root /t, "<root>/a"
        // becomes "/t/a". The search goes on from the start of the inserted path, so it ends as
        // long as that path does not hold the mark itself.
        for (std::size_t at = text.find("<root>"); at != std::string::npos;
             at = text.find("<root>", at))
            text.replace(at, 6, root().string());
        return text;
    }

    const fs::path &root() const { return environment_.root(); }
    fs::path scratch() const { return environment_.root() / "scratch"; }

    TempEnvironment environment_;
};

// The lines of the nine slots left unset around slot 4.
std::string unsetLine(int slot)
{
    // The three tabs in a row enclose two empty fields, the letter and the folder.
    return std::to_string(slot) + "\tunset\t\t\t" + Unset + "\n";
}

} // namespace

TEST_F(StatusProcess, EachStateWithItsReasonAndTheExitStatus)
{
    // Several rows set up two conditions at once to fix which one wins. An empty letter is unset
    // although the link is right, a missing folder is reported although Z: exists, and an open
    // drives folder is unsafe although its link is right. The small z is printed as stored in the
    // letter field but named Z: in the reason.
    const StateRow rows[] = {
        {"unset", "", "<root>/作業", Entry::LinkToFolder, Unset, 0},
        {"bad-letter", "Z:", "<root>/作業", Entry::None,
         "ドライブ名「Z:」は英字1文字ではありません", 1},
        {"missing", "Z", "<root>/gone", Entry::LinkToFolder,
         "フォルダ「<root>/gone」がないか、フォルダではありません", 1},
        {"unmapped", "Z", "<root>/作業", Entry::None, "Z: はドライブとして作成されていません", 1},
        {"taken", "z", "<root>/作業", Entry::Folder, "Z: は別のフォルダが使っています", 1},
        {"taken", "Z", "<root>/作業", Entry::File, "Z: は別のファイルが使っています", 1},
        {"elsewhere", "Z", "<root>/作業", Entry::LinkElsewhere,
         "Z: は別の場所「<root>/other」を指しています", 1},
        {"live", "Z", "<root>/作業", Entry::LinkToFolder, "Z: は「<root>/作業」を指しています", 0},
        {"unsafe", "Z", "<root>/作業", Entry::LinkInAnOpenDrivesFolder,
         "「<root>/drives」はほかのユーザーも使えるので（モード "
         "0777）、仮想ドライブのフォルダとして使"
         "いません",
         1},
    };
    for (const StateRow &row : rows) {
        const std::string folder = expand(row.folder);
        environment_.writeStore("[Drive]\n4=" + row.letter + "\n[Folder]\n4=" + folder + "\n");
        hold(row.entry);
        // The tree compares paths and not contents, so the store's text is kept separately to
        // notice a rewrite in place.
        const std::string store = environment_.readStore();
        const auto before = tree(root());

        const Finished outcome = status();
        std::string expected;
        // Ten lines are expected in slot order, whatever the store leaves out: four unset ones,
        // slot 4, and five more unset ones.
        for (int slot = 0; slot < 4; ++slot)
            expected += unsetLine(slot);
        expected += "4\t" + std::string(row.state) + "\t" + row.letter + "\t" + folder + "\t" +
                    expand(row.reason) + "\n";
        for (int slot = 5; slot < 10; ++slot)
            expected += unsetLine(slot);
        EXPECT_EQ(outcome.output, expected) << row.state;
        EXPECT_EQ(outcome.status, row.exitStatus) << row.state << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors, "") << row.state;
        EXPECT_EQ(environment_.readStore(), store) << row.state << ": the store changed";
        EXPECT_EQ(tree(root()), before) << row.state << ": something was made or removed";
    }
}

// The picture of the README: a live, a missing and an unmapped slot together.
TEST_F(StatusProcess, OneSlotNotLiveIsEnoughForStatusOne)
{
    // Only Z: gets an entry. Y has no folder and X has a folder but no link, so one live slot
    // stands beside two that are not, and the status has to be 1.
    hold(Entry::LinkToFolder);
    environment_.writeStore("[Drive]\n0=Z\n1=Y\n2=X\n[Folder]\n0=" + expand("<root>/作業") +
                            "\n1=" + expand("<root>/gone") + "\n2=" + expand("<root>/other") +
                            "\n");
    const Finished outcome = status();
    EXPECT_EQ(outcome.status, 1);
    const std::string firstLines =
        "0\tlive\tZ\t" + expand("<root>/作業") + "\tZ: は「" + expand("<root>/作業") +
        "」を指しています\n1\tmissing\tY\t" + expand("<root>/gone") + "\tフォルダ「" +
        expand("<root>/gone") + "」がないか、フォルダではありません\n2\tunmapped\tX\t" +
        expand("<root>/other") + "\tX: はドライブとして作成されていません\n";
    // Slots 3 to 9 follow as unset lines, so only the start of the output is compared.
    EXPECT_TRUE(outcome.output.starts_with(firstLines)) << outcome.output;
}

// Drives whose folders go at logout or reboot are transient, say where they lie,
// and count as live for the exit status; /dev/shm is the real one.
TEST_F(StatusProcess, AFolderEmptiedAtLogoutIsTransientAndCountsAsLive)
{
    const fs::path runtime = root() / "runtime";
    // Has to be set before the program starts, as the child reads it from its environment. The
    // folder of T: lies under this path, that of S: under /dev/shm.
    const testing_support::ScopedVariable variable("XDG_RUNTIME_DIR", runtime.string());
    fs::create_directories(runtime / "作業");
    // A writable array, because mkdtemp replaces the X characters in place with the name it has
    // chosen.
    char shmPattern[] = "/dev/shm/sorvane-status-XXXXXX";
    ASSERT_NE(mkdtemp(shmPattern), nullptr);
    const fs::path shm = shmPattern;
    fs::create_directory_symlink(runtime / "作業", environment_.drivesFolder() / "T:");
    fs::create_directory_symlink(shm, environment_.drivesFolder() / "S:");
    environment_.writeStore("[Drive]\n0=T\n1=S\n[Folder]\n0=" + (runtime / "作業").string() +
                            "\n1=" + shm.string() + "\n");
    const Finished outcome = status();
    // This folder lies outside the environment's root, so the test removes it itself, and does so
    // as soon as the output is captured, ahead of the checks.
    fs::remove(shm);
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // The sentence names the place that is emptied and not the mapped folder: the runtime folder
    // for T:, /dev/shm for S:.
    const std::string emptied =
        "」の中はログアウトか再起動で消えるので、次のログインでは元に戻りません";
    const std::string firstLines = "0\ttransient\tT\t" + (runtime / "作業").string() + "\tT: は「" +
                                   (runtime / "作業").string() + "」を指しています。「" +
                                   runtime.string() + emptied + "\n1\ttransient\tS\t" +
                                   shm.string() + "\tS: は「" + shm.string() +
                                   "」を指しています。「/dev/shm" + emptied + "\n";
    EXPECT_TRUE(outcome.output.starts_with(firstLines)) << outcome.output;
}

TEST_F(StatusProcess, AFieldCannotBreakItsLine)
{
    // A tab inside the folder's name would look like the start of another field. The name a, tab,
    // b has to be printed as "a?b", with the real separator after it, and the folder counts as
    // missing because it was not made.
    environment_.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + expand("<root>/a\tb") + "\n");
    const Finished outcome = status();
    EXPECT_NE(outcome.output.find("0\tmissing\tZ\t" + expand("<root>/a?b") + "\t"),
              std::string::npos)
        << outcome.output;
}

namespace {

// A row expects either output that begins with outputStart and no error text, or no output and
// exactly one line of error.
struct OptionRow
{
    const char *name;
    const char *program;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string outputStart; // what standard output begins with
    bool oneLineError;       // standard error holds one line (else nothing)
};

} // namespace

// Both programs answer --help and --version the GNU way, with no display, and
// refuse anything else in one line.
TEST_F(StatusProcess, HelpVersionAndUsageErrors)
{
    // "--statu" has to be refused, so a shortened option is not completed to "--status". Where
    // "--help" stands beside another option, the help is printed.
    const OptionRow rows[] = {
        {"restorer help", SORVBOOT, {"--help"}, 0, "使い方: sorvboot", false},
        {"restorer version", SORVBOOT, {"--version"}, 0, "sorvboot 1.0.3\n", false},
        {"restorer help wins", SORVBOOT, {"--status", "--help"}, 0, "使い方: sorvboot", false},
        {"restorer unknown option", SORVBOOT, {"--statu"}, 2, "", true},
        {"restorer argument", SORVBOOT, {"Z"}, 2, "", true},
        {"manager help", SORVANE, {"--help"}, 0, "使い方: sorvane", false},
        {"manager version", SORVANE, {"--version"}, 0, "sorvane 1.0.3\n", false},
        {"manager status is not its option", SORVANE, {"--status"}, 2, "", true},
        {"manager short option", SORVANE, {"-h"}, 2, "", true},
    };
    for (const OptionRow &row : rows) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const auto before = tree(environment_.drivesFolder());
        const Finished outcome = runProgram(row.program, row.arguments, scratch());
        EXPECT_EQ(outcome.status, row.exitStatus) << row.name << ": " << outcome.errors;
        // An empty outputStart matches any text, so for the rows that expect an error it is the
        // check below that demands empty output.
        EXPECT_TRUE(outcome.output.starts_with(row.outputStart))
            << row.name << ": " << outcome.output;
        if (row.oneLineError) {
            EXPECT_EQ(outcome.output, "") << row.name;
            EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
                << row.name;
        } else {
            EXPECT_EQ(outcome.errors, "") << row.name;
        }
        EXPECT_EQ(tree(environment_.drivesFolder()), before) << row.name;
    }
}

// `--last` reads what the last restore of the session wrote, and changes nothing.
TEST_F(StatusProcess, LastTellsTheLoginRestore)
{
    environment_.writeStore("[Drive]\n4=Z\n6=Y\n[Folder]\n4=" + expand("<root>/作業") +
                            "\n6=" + expand("<root>/gone") + "\n");
    // Asked before any restore has run: the answer is status 1 with a message on standard error,
    // and standard output stays empty.
    const Finished none = status({"--last"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "");
    EXPECT_NE(none.errors.find("このセッションではまだ復元が実行されていません"), std::string::npos)
        << none.errors;

    // The restore whose report is read next. It ends with status 0 although the folder of slot 6
    // is missing, and the snapshot comes after it so that the links and the report are already
    // counted.
    ASSERT_EQ(status({}).status, 0);
    const auto before = tree(root());
    const Finished last = status({"--last"});
    EXPECT_EQ(last.status, 0) << last.errors;
    EXPECT_EQ(last.errors, "");
    ASSERT_TRUE(last.output.starts_with("# 20")) << last.output;
    // An unset slot has an empty reason here, unlike under --status, so unsetLine does not fit
    // these lines.
    std::string expected;
    for (int slot = 0; slot < 10; ++slot) {
        if (slot == 4)
            expected += expand("4\tmapped\tZ\t<root>/作業\tZ: は「<root>/作業」を指しています\n");
        else if (slot == 6)
            expected += expand("6\tskipped\tY\t<root>/gone\t"
                               "フォルダ「<root>/gone」がないか、フォルダではありません\n");
        else
            expected += std::to_string(slot) + "\tunset\t\t\t\n";
    }
    // Drops the heading line, of which only the first characters were checked. Without a line
    // break, find gives npos, adding 1 wraps to 0, and the whole text is compared and fails.
    EXPECT_EQ(last.output.substr(last.output.find('\n') + 1), expected);
    EXPECT_EQ(tree(root()), before);
}
