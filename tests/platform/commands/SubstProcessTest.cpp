/*
 * Runs the subst program as a separate process and checks its exit status, its printed text and
 * the links it leaves in the drives folder. Each test gets a fresh fixture whose SetUp makes the
 * drives folder, a scratch folder and a data folder to map. A mapping is a symbolic link named by
 * an upper-case letter and a colon, so the tests arrange links by hand and read them back through
 * the filesystem library. The last test sends the same arguments through the command interpreter
 * and expects identical results.
 */
#include "platform/programs/StandIns.h"

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::runProgram;
using testing_support::TempEnvironment;
using testing_support::tree;

namespace {

class SubstProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(drives());
        fs::create_directories(scratch());
        fs::create_directories(folder());
    }

    // Arguments travel as separate entries, so a folder with a blank needs no quoting and an empty
    // string can be passed as an argument of its own.
    Finished subst(const std::vector<std::string> &arguments) const
    {
        return runProgram(platform::standInPath("subst"), arguments, scratch());
    }

    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path scratch() const { return environment_.root() / "scratch"; }
    fs::path folder() const { return environment_.root() / "data"; }
    const fs::path &root() const { return environment_.root(); }

private:
    TempEnvironment environment_;
};

} // namespace

TEST_F(SubstProcess, MapsListsAndUnmaps)
{
    fs::create_directories(root() / "b folder");
    // The letter is raised to upper case and the trailing slash dropped: z: with data/ gives a
    // link Z: to data. Unmapping relies on this one spelling of the target.
    EXPECT_EQ(subst({"z:", folder().string() + "/"}).status, 0);
    // The dot-dot is worked out before the link is made, so scratch/../b folder is stored as b
    // folder directly below the root.
    EXPECT_EQ(subst({"B:", (root() / "scratch" / ".." / "b folder").string()}).status, 0);
    EXPECT_EQ(fs::read_symlink(drives() / "Z:"), folder());
    EXPECT_EQ(fs::read_symlink(drives() / "B:"), root() / "b folder");

    // Things in the folder that are not our links are not listed.
    testing_support::writeFile(drives() / "C:", "");
    // notes is no drive name and d: is lower case, a spelling that mapping does not produce, so
    // neither is listed although both lead to an existing folder.
    fs::create_symlink(folder(), drives() / "notes");
    fs::create_symlink(folder(), drives() / "d:");
    const Finished listing = subst({});
    EXPECT_EQ(listing.status, 0);
    // Z: was mapped first, yet B: is printed first: the listing goes by letter, not by order of
    // creation.
    EXPECT_EQ(listing.output, "B:\\: => " + (root() / "b folder").string() + "\nZ:\\: => " +
                                  folder().string() + "\n");

    EXPECT_EQ(subst({"Z:", "/d"}).status, 0);
    EXPECT_FALSE(fs::is_symlink(drives() / "Z:"));
    EXPECT_TRUE(fs::is_directory(folder())) << "only the link goes";
}

TEST_F(SubstProcess, RefusesWithTheOriginalsMessages)
{
    testing_support::writeFile(root() / "file.txt", "");
    fs::create_symlink(folder(), drives() / "Y:");
    testing_support::writeFile(drives() / "V:", "");
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        std::string message;
    };
    // The order of the program's checks shows here: y: with a missing folder reports the taken
    // drive, so the drive is looked at before the folder. Messages repeat the argument as typed,
    // and with too many arguments they name the surplus one, b, not the drive.
    const Case cases[] = {
        {"bad drive", {"ZZ", folder().string()}, "subst: Invalid parameter - ZZ\n"},
        {"relative path as drive",
         {"../x:", folder().string()},
         "subst: Invalid parameter - ../x:\n"},
        {"drive alone", {"Z:"}, "subst: Incorrect number of parameters - Z:\n"},
        {"too many", {"Z:", "/a", "b"}, "subst: Incorrect number of parameters - b\n"},
        {"already mapped", {"y:", folder().string()}, "subst: Drive already SUBSTed\n"},
        {"already mapped, to a folder that is not there",
         {"y:", (root() / "missing").string()},
         "subst: Drive already SUBSTed\n"},
        {"a file where the link would go",
         {"v:", folder().string()},
         "subst: Drive already SUBSTed\n"},
        {"missing folder",
         {"Z:", (root() / "missing").string()},
         "subst: Path not found - " + (root() / "missing").string() + "\n"},
        {"file, not folder",
         {"Z:", (root() / "file.txt").string()},
         "subst: Path not found - " + (root() / "file.txt").string() + "\n"},
        {"empty folder", {"Z:", ""}, "subst: Path not found - \n"},
        {"unmap an unmapped drive", {"X:", "/D"}, "subst: Invalid parameter - X:\n"},
    };
    // One snapshot serves all the cases because each refusal must leave the tree as it was; no
    // case can then depend on the ones before it.
    const auto before = tree(root());
    for (const Case &c : cases) {
        const Finished finished = subst(c.arguments);
        EXPECT_NE(finished.status, 0) << c.name;
        EXPECT_EQ(finished.errors, c.message) << c.name;
        EXPECT_EQ(tree(root()), before) << c.name;
    }
}

TEST_F(SubstProcess, NeverRemovesWhatIsNotALink)
{
    testing_support::writeFile(drives() / "X:", "keep");
    fs::create_directory(drives() / "W:");
    // Both directions are tried: unmapping must not delete the entry, and mapping must not replace
    // it.
    for (const char *drive : {"X:", "W:"}) {
        EXPECT_NE(subst({drive, "/D"}).status, 0) << drive;
        EXPECT_NE(subst({drive, folder().string()}).status, 0) << drive;
    }
    EXPECT_EQ(testing_support::readFile(drives() / "X:"), "keep");
    EXPECT_TRUE(fs::is_directory(drives() / "W:"));
}

TEST_F(SubstProcess, UnmapsNoLinkThatNoMappingCouldHaveMade)
{
    struct HandMade
    {
        const char *drive;
        std::string target;
    };
    // A mapping stores an absolute path without dot-dot or trailing slash. Each target here breaks
    // at least one of those rules: data and ../data are relative, T: ends in a slash, and U: still
    // contains scratch/.. in its text.
    const HandMade links[] = {
        {"R:", "data"},
        {"S:", "../data"},
        {"T:", folder().string() + "/"},
        {"U:", (root() / "scratch" / ".." / "data").string()},
    };
    for (const HandMade &link : links) {
        fs::create_symlink(link.target, drives() / link.drive);
        const Finished unmapped = subst({link.drive, "/D"});
        EXPECT_NE(unmapped.status, 0) << link.drive;
        EXPECT_EQ(unmapped.errors, "subst: Invalid parameter - " + std::string(link.drive) + "\n");
        EXPECT_EQ(fs::read_symlink(drives() / link.drive), link.target) << link.drive;
    }
}

TEST_F(SubstProcess, ADanglingLinkStillHoldsItsDrive)
{
    fs::create_symlink(root() / "gone", drives() / "Q:");
    // The name is taken although the target is missing. An existence test that follows the link
    // would report the drive as free.
    EXPECT_NE(subst({"Q:", folder().string()}).status, 0);
    // Unmapping goes by how the target is spelled, absolute and plain here, not by whether it
    // exists.
    EXPECT_EQ(subst({"Q:", "/D"}).status, 0);
    EXPECT_FALSE(fs::is_symlink(drives() / "Q:"));
}

TEST_F(SubstProcess, RefusesAnUnsafeDrivesFolder)
{
    const fs::path user = "/tmp/sorvane-" + std::to_string(getuid());
    // symlink_status does not follow links, so even a dangling link counts as in use. Skipping
    // matters because the test ends by deleting this folder, which lies outside the temporary
    // environment, with everything in it.
    if (fs::exists(fs::symlink_status(user)))
        GTEST_SKIP() << user << " is in use";
    const testing_support::ScopedVariable drives("SORVANE_DRIVES", std::nullopt);
    const testing_support::ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    fs::create_directory(user);
    // create_directory is subject to the umask, so write access for group and others has to be set
    // in a second step.
    fs::permissions(user, fs::perms::all);
    const Finished finished = subst({"Z:", folder().string()});
    EXPECT_NE(finished.status, 0);
    EXPECT_NE(finished.errors.find(user.string()), std::string::npos) << finished.errors;
    EXPECT_FALSE(fs::exists(user / "drives"));
    // A failed EXPECT does not end the test, so the folder is removed in that case too.
    fs::remove_all(user);
}

// The command interpreter runs Sorvane's own SUBST in its own process: what it
// does, prints and answers must be what the SUBST program does on its own.
TEST_F(SubstProcess, CommandRunsSubstJustAsSubstDoes)
{
    testing_support::writeFile(root() / "file.txt", "");
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"map", {"z:", folder().string()}},
        {"list", {}},
        {"unmap", {"Y:", "/D"}},
        {"bad drive", {"ZZ", folder().string()}},
        {"drive alone", {"Z:"}},
        {"already mapped", {"y:", folder().string()}},
        {"missing folder", {"Z:", (root() / "missing").string()}},
        {"file, not folder", {"Z:", (root() / "file.txt").string()}},
        {"unmap an unmapped drive", {"X:", "/D"}},
    };
    // Y: is mapped at the start of each run, so unmap has a link to remove and y: meets a taken
    // drive. remove_all deletes links without following them, so the data folder behind Y:
    // survives.
    const auto startAgain = [this] {
        fs::remove_all(drives());
        fs::create_directories(drives());
        fs::create_symlink(folder(), drives() / "Y:");
    };
    for (const Case &c : cases) {
        startAgain();
        const Finished alone = subst(c.arguments);
        // Recorded now because the next startAgain empties the drives folder.
        const auto afterAlone = tree(root());
        for (const char *word : {"SUBST", "subst.exe"}) {
            startAgain();
            std::vector<std::string> line = {"/c", word};
            line.insert(line.end(), c.arguments.begin(), c.arguments.end());
            const Finished started = runProgram(platform::standInPath("command"), line, scratch());
            EXPECT_EQ(started.status, alone.status) << c.name << ", " << word;
            EXPECT_EQ(started.output, alone.output) << c.name << ", " << word;
            EXPECT_EQ(started.errors, alone.errors) << c.name << ", " << word;
            EXPECT_EQ(tree(root()), afterAlone) << c.name << ", " << word;
        }
    }
}
