#include "platform/programs/ProgramResolve.h"
#include "platform/DrivesFolder.h"
#include "platform/PlatformError.h"
#include "platform/programs/StandIns.h"

#include "tests/support/CurrentFolder.h"
#include "tests/support/TempEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::resolveCommandLine;
using platform::ResolvedProgram;
using platform::resolveProgram;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// A temporary environment whose PATH holds one folder with an executable "tool"
// and an "xdg-open", and a non-executable "plain".
class Resolution : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *path = std::getenv("PATH");
        // getenv may return null, from which no std::string can be built. The text is copied
        // because the setenv below may invalidate the pointer.
        oldPath_ = path ? path : "";
        fs::create_directories(bin());
        makeExecutable(bin() / "tool");
        makeExecutable(bin() / "xdg-open");
        writeFile(bin() / "plain", "");
        // The colons at both ends add empty entries, which POSIX reads as the current folder; a
        // lookup of "tool" has to pass the first one before it reaches bin().
        setenv("PATH", (":" + bin().string() + ":").c_str(), 1);
    }

    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // The blank in the name makes every unquoted path below it a test of whether a line is split.
    fs::path bin() const { return environment_.root() / "my bin"; }
    const TempEnvironment &environment() const { return environment_; }

    static void makeExecutable(const fs::path &file)
    {
        writeFile(file, "#!/bin/sh\n");
        fs::permissions(file, fs::perms::owner_all);
    }

private:
    TempEnvironment environment_;
    std::string oldPath_;
};

} // namespace

TEST_F(Resolution, SpecialWordsInAnyCaseAreTheStandInsAndTheFileManager)
{
    const std::string command = platform::standInPath("command").string();
    const std::string subst = platform::standInPath("subst").string();
    const std::string opener = (bin() / "xdg-open").string();
    const std::string drives = environment().drivesFolder().string();
    struct Case
    {
        const char *name;
        std::vector<std::string> words;
        ResolvedProgram resolved;
    };
    // The resolved words start with the program's full path in place of the word typed, followed
    // by the arguments unchanged. Only the explorer rows set the last member to true, and they
    // swap the arguments for the drives folder.
    const Case cases[] = {
        {"command.com", {"command.com", "/c", "SUBST"}, {command, {command, "/c", "SUBST"}}},
        {"COMMAND.COM", {"COMMAND.COM", "/C"}, {command, {command, "/C"}}},
        {"SUBST", {"SUBST", "Z:", "/D"}, {subst, {subst, "Z:", "/D"}}},
        {"subst", {"subst"}, {subst, {subst}}},
        {"Subst.Exe", {"Subst.Exe", "Z:", "/x"}, {subst, {subst, "Z:", "/x"}}},
        {"explorer.exe drops its arguments",
         {"explorer.exe", "/e"},
         {opener, {opener, drives}, true}},
        {"EXPLORER.EXE", {"EXPLORER.EXE"}, {opener, {opener, drives}, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolveProgram(c.words), c.resolved) << c.name;
    EXPECT_FALSE(fs::exists(drives)) << "a lookup creates nothing; the start makes the folder";
}

TEST_F(Resolution, OtherWordsArePathsOrLookedUpOnPath)
{
    const std::string tool = (bin() / "tool").string();
    EXPECT_EQ(resolveProgram({"tool", "a b"}), (ResolvedProgram{tool, {tool, "a b"}}));
    EXPECT_EQ(resolveProgram({tool}), (ResolvedProgram{tool, {tool}}));
    EXPECT_EQ(resolveCommandLine("tool \"a b\" c"), (ResolvedProgram{tool, {tool, "a b", "c"}}));
}

TEST_F(Resolution, AWholeLineThatIsAProgramTakesNoArguments)
{
    const std::string tool = (bin() / "tool").string();
    // Guards the point of the test: without a blank in the path, splitting the line would give the
    // same result as taking it whole.
    ASSERT_NE(tool.find(' '), std::string::npos);
    EXPECT_EQ(resolveCommandLine(tool), (ResolvedProgram{tool, {tool}}));
}

TEST_F(Resolution, OnlyAnAbsoluteLineRunsAsAWholeProgramPath)
{
    const fs::path work = environment().root() / "work";
    fs::create_directories(work);
    makeExecutable(work / "tool x");
    const testing_support::CurrentFolder inWork(work);
    const std::string tool = (bin() / "tool").string();
    // Both lines name the planted "tool x" of the current folder, and both are
    // split: "tool" is found on PATH, "./tool" nowhere.
    EXPECT_EQ(resolveCommandLine("tool x"), (ResolvedProgram{tool, {tool, "x"}}));
    EXPECT_THROW(resolveCommandLine("./tool x"), platform::Error);
    // The same file as an absolute path is taken whole, blank included, and gets no arguments.
    const std::string whole = (work / "tool x").string();
    EXPECT_EQ(resolveCommandLine(whole), (ResolvedProgram{whole, {whole}}));
}

TEST_F(Resolution, UnknownProgramsThrow)
{
    const std::string r = environment().root().string();
    struct Case
    {
        const char *name;
        std::string line;
    };
    // The row with an empty program word does yield words, "" and "x", so a check for an empty
    // list alone would let it through. "plain" is tried both by name and by path, because both
    // routes must test the execute permission. "command" needs its .com, while "subst" is accepted
    // with or without .exe.
    const Case cases[] = {
        {"empty line", ""},
        {"only blanks", "  "},
        {"empty program word", "\"\" x"},
        {"not on PATH", "no-such-program"},
        {"not executable on PATH", "plain"},
        {"missing path", r + "/missing"},
        {"folder", r},
        {"not executable path", "\"" + (bin() / "plain").string() + "\""},
        {"command.com without its extension", "command /c x"},
    };
    for (const Case &c : cases)
        EXPECT_THROW(resolveCommandLine(c.line), platform::Error) << c.name;
}

TEST_F(Resolution, UnknownProgramIsNamedInTheError)
{
    try {
        resolveCommandLine("no-such-program x");
        // FAIL returns from the test body, so the handler below runs only for a real
        // platform::Error.
        FAIL() << "no error";
    } catch (const platform::Error &error) {
        EXPECT_NE(std::string(error.what()).find("no-such-program"), std::string::npos);
    }
}

TEST_F(Resolution, ExplorerNeedsAFileManager)
{
    // PATH holds no other named folder, so an xdg-open installed on the machine cannot take its
    // place.
    fs::remove(bin() / "xdg-open");
    EXPECT_THROW(resolveProgram({"explorer.exe"}), platform::Error);
}

TEST_F(Resolution, FoldersOfPathBelowTheCurrentOneAreNotSearched)
{
    const fs::path previous = fs::current_path();
    fs::current_path(environment().root());
    // From this folder "my bin" and "./my bin" do lead to the executable "tool", so the throw
    // shows that relative entries are skipped and not merely that they miss.
    for (const char *path : {"my bin", "./my bin", ":"}) {
        setenv("PATH", path, 1);
        EXPECT_THROW(resolveProgram({"tool"}), platform::Error) << path;
    }
    fs::current_path(previous);
}
