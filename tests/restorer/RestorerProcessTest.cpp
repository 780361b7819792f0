/*
 * Runs the built restorer as a process of its own and checks what it leaves on disk. A test writes
 * a store into a temporary environment, runs the program to its end, waits for the expected link
 * and then looks at the result. Several tests compare the whole tree under the environment's root
 * with an exact set of paths, so an extra file fails them as surely as a missing one. The stores
 * hold awkward folder names and letters that are no drive, and two tests change where the program
 * or its working folder lies.
 */
#include "tests/support/CurrentFolder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;
using testing_support::waitFor;

namespace {

using testing_support::Finished;
using testing_support::tree;

// Runs the restorer with no display, as at a login without a desktop, and waits.
Finished run(const fs::path &program, const fs::path &scratch)
{
    // The variables are removed from the test process itself, for the child to inherit, and are
    // not put back here.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return testing_support::runProgram(program, {}, scratch);
}

std::string storeLine(const std::string &slot, const std::string &value)
{
    return slot + "=" + value + "\n";
}

// Where every restore leaves its login report.
fs::path loginReport(const TempEnvironment &environment)
{
    return environment.root() / "last-restore";
}

} // namespace

TEST(RestorerProcess, RestoresTheLinksOfTheSetSlotsAndNothingElse)
{
    TempEnvironment environment;
    const fs::path data = environment.root() / "data";
    const fs::path archive = environment.root() / "アーカイブ 2";
    fs::create_directories(data);
    fs::create_directories(archive);
    // Slot 1 has a folder but an empty letter, so it counts as unset. Slot 3 stores a small y, and
    // its link is still expected under the capital, as Y:.
    environment.writeStore("[Drive]\n" + storeLine("0", "Z") + storeLine("1", "") +
                           storeLine("3", "y") + "[Folder]\n" + storeLine("0", data.string()) +
                           storeLine("1", data.string()) + storeLine("3", archive.string()));

    const Finished outcome = run(SORVBOOT, environment.root());
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    const fs::path drives = environment.drivesFolder();
    ASSERT_TRUE(
        waitFor([&] { return fs::is_symlink(drives / "Z:") && fs::is_symlink(drives / "Y:"); }));
    EXPECT_EQ(fs::read_symlink(drives / "Z:"), data);
    EXPECT_EQ(fs::read_symlink(drives / "Y:"), archive);
    // Two entries, Z: and Y:, show that slot 1 left nothing. The login report lies in the root,
    // beside this folder, and does not add to the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(drives), fs::directory_iterator()), 2);
}

TEST(RestorerProcess, AnEmptyOrMissingStoreStartsNothing)
{
    for (const bool withEmptyFile : {false, true}) {
        TempEnvironment environment;
        if (withEmptyFile)
            environment.writeStore("");
        // Taken before the run, so it already holds what the environment made and, in the second
        // round, the empty store. What the restorer adds is then put in by name.
        std::set<fs::path> expected = tree(environment.root());
        const Finished outcome = run(SORVBOOT, environment.root());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.errors, "");
        // Only the login report, and the drives folder that holds it.
        expected.insert({environment.drivesFolder(), loginReport(environment)});
        EXPECT_EQ(tree(environment.root()), expected);
    }
}

TEST(RestorerProcess, HostileFolderNamesMapExactlyThatFolderAndRunNothing)
{
    // These names hold blanks, quotes and signs that a shell would split at, expand or run. The
    // link has to point at exactly the folder named, so a name that was cut, unquoted or changed
    // on its way through the command line fails its row.
    const std::string names[] = {
        "with blank",    "quote\"inside", "semi;colon",     "and & amp",        "$(touch pwned)",
        "-leading dash", "back\\slash\\", "`touch pwned2`", "日本語のフォルダ", "'single'",
    };
    for (const std::string &name : names) {
        TempEnvironment environment;
        const fs::path folder = environment.root() / "in" / name;
        fs::create_directories(folder);
        environment.writeStore("[Drive]\n0=Q\n[Folder]\n0=" + folder.string() + "\n");
        const Finished outcome = run(SORVBOOT, environment.root());
        EXPECT_EQ(outcome.status, 0) << name;
        const fs::path link = environment.drivesFolder() / "Q:";
        ASSERT_TRUE(waitFor([&] { return fs::is_symlink(link); })) << name;
        EXPECT_EQ(fs::read_symlink(link), folder) << name;
        // The set lists folders as well as files, which is why the parent "in" stands beside the
        // folder itself. A file made under the root by running part of a name would be one entry
        // too many.
        std::set<fs::path> expected = {environment.root() / "in",      folder,
                                       environment.windowsDirectory(), environment.storePath(),
                                       environment.drivesFolder(),     link,
                                       loginReport(environment)};
        EXPECT_EQ(tree(environment.root()), expected) << name;
    }
}

TEST(RestorerProcess, LettersThatAreNoDriveCreateNothingAnywhere)
{
    // The colon is added to the stored value, so "Z:" becomes "Z::" and "Z: /D" becomes "Z: /D:".
    // Neither may pass for the drive Z, and "../x" may not lead to a link outside the drives
    // folder.
    for (const std::string letter : {"../x", "ZZ", " ", "Z:", "-h", "&", "/", "Z: /D"}) {
        TempEnvironment environment;
        const fs::path folder = environment.root() / "data";
        fs::create_directories(folder);
        environment.writeStore("[Drive]\n0=" + letter + "\n1=K\n[Folder]\n0=" + folder.string() +
                               "\n1=" + folder.string() + "\n");
        const Finished outcome = run(SORVBOOT, environment.root());
        // A refused letter is no failure of the restorer: the status stays 0 and slot 1 still gets
        // its link. A command that cannot start is different and ends with status 1.
        EXPECT_EQ(outcome.status, 0) << letter;
        // Slot 1 is restored after slot 0: once its link is there, slot 0 has had its turn.
        ASSERT_TRUE(waitFor([&] { return fs::is_symlink(environment.drivesFolder() / "K:"); }));
        const std::set<fs::path> expected = {folder,
                                             environment.windowsDirectory(),
                                             environment.storePath(),
                                             environment.drivesFolder(),
                                             environment.drivesFolder() / "K:",
                                             loginReport(environment)};
        EXPECT_EQ(tree(environment.root()), expected) << letter;
    }
}

TEST(RestorerProcess, ACommandThatCannotStartEndsWithStatusOneAndSaysWhy)
{
    TempEnvironment environment;
    environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=/\n");
    // A copy of the restorer without its stand-ins beside it cannot start the interpreter.
    const fs::path lonely = environment.root() / "bin" / "sorvboot";
    fs::create_directories(lonely.parent_path());
    // The target's folder has to exist first, as copy_file does not create it.
    fs::copy_file(SORVBOOT, lonely);
    const Finished outcome = run(lonely, environment.root());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("command"), std::string::npos) << outcome.errors;
    // The check follows links, and the stored folder is /, which exists, so a link made by mistake
    // would be seen here.
    EXPECT_FALSE(fs::exists(environment.drivesFolder() / "Z:"));
}

TEST(RestorerProcess, AProgramPlantedAtTheMappingLineInTheWorkingFolderNeverRuns)
{
    TempEnvironment environment;
    const fs::path data = environment.root() / "data";
    fs::create_directories(data);
    environment.writeStore("[Drive]\n0=Z\n[Folder]\n0=" + data.string() + "\n");
    // The mapping line "command.com /c SUBST Z: <data>", read as a path relative to
    // the working folder, names this file.
    const fs::path work = environment.root() / "work";
    // The data path is absolute, so its slashes split the line into nested folders. With data at
    // /t/data the file is work, then "command.com ", "c SUBST Z: ", "t" and last "data".
    const fs::path planted = work / ("command.com /c SUBST Z: " + data.string());
    const fs::path marker = environment.root() / "planted-ran";
    fs::create_directories(planted.parent_path());
    testing_support::writeFile(planted, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    // Without the right to execute, the script could not start even if it were found, and the
    // missing marker would prove nothing.
    fs::permissions(planted, fs::perms::owner_all);

    // Declared outside the block so that the result outlives inWork, whose lifetime covers just
    // the run.
    Finished outcome;
    {
        const testing_support::CurrentFolder inWork(work);
        outcome = run(SORVBOOT, environment.root());
    }
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    const fs::path link = environment.drivesFolder() / "Z:";
    ASSERT_TRUE(waitFor([&] { return fs::is_symlink(link); }));
    EXPECT_EQ(fs::read_symlink(link), data);
    EXPECT_FALSE(fs::exists(marker));
}
