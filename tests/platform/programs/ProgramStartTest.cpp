/*
 * Starts real programs through startProgram and watches them from outside, through the file
 * system, /proc and waitpid. The fixture works in a temporary tree, and several tests compare a
 * listing of that tree before and after to prove that nothing else was created. Starting does not
 * wait for the program to finish, so results are polled with waitFor. Tests that change
 * process-wide state, such as signal handling or standard output, put it back themselves.
 */
#include "platform/programs/ProgramStart.h"
#include "platform/PlatformError.h"
#include "platform/programs/CommandLine.h"
#include "platform/programs/ShortPath.h"
#include "platform/programs/StandIns.h"

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::startProgram;
using platform::WindowStyle;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::waitFor;
using testing_support::writeFile;

namespace {

// True when the caller has no child left to reap: once a started program has
// ended, it is not left a zombie of the one that started it.
bool noChildLeft()
{
    // With WNOHANG, waitpid returns 0 while a child still runs; ECHILD comes only when there is no
    // child at all, running or ended.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

void makeExecutable(const fs::path &file, const std::string &text)
{
    writeFile(file, text);
    fs::permissions(file, fs::perms::owner_all);
}

// The temporary environment as the current folder, so that anything a command
// created by accident would land inside it.
class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder_ = fs::current_path();
        fs::create_directories(root() / "current");
        fs::current_path(root() / "current");
    }
    // Runs before environment_ is destroyed, so the process is not left standing in a folder that
    // goes away.
    void TearDown() override { fs::current_path(previousFolder_); }

    const fs::path &root() const { return environment_.root(); }
    fs::path drives() const { return environment_.drivesFolder(); }

private:
    TempEnvironment environment_;
    fs::path previousFolder_;
};

// Takes the set by value, so the caller's snapshot stays as it was and can be compared again after
// the unmap.
std::set<fs::path> withPath(std::set<fs::path> paths, const fs::path &path)
{
    paths.insert(path);
    return paths;
}

} // namespace

TEST_F(ProgramStart, MappingCommandMapsExactlyTheFolderWhateverItsName)
{
    // Each name would upset a different layer: blanks and quotes the splitting, backslashes the
    // escaping, the leading dash an option parser, and the rest a shell. If a shell ever ran
    // "$(touch pwned)", a file named pwned would show up in the tree.
    const std::vector<std::string> names = {
        "plain",          "with blank",    "q\"uo\"te",       "semi;colon",  "amp & ersand",
        "$(touch pwned)", "`touch pwned`", "-leading dash",   "back\\slash", "trailing\\",
        "back\\\"quote",  "tab\there",     "日本語 フォルダ", "*",           "' quote",
    };
    // Made before the first snapshot, so that the folder itself never counts as a change.
    fs::create_directories(drives());
    for (const std::string &name : names) {
        const fs::path folder = root() / name;
        fs::create_directory(folder);
        const auto before = testing_support::tree(root());

        startProgram("command.com /c SUBST Z: " + platform::shortPathName(folder.string()),
                     WindowStyle::Hidden);
        EXPECT_TRUE(waitFor(noChildLeft)) << name;
        ASSERT_TRUE(waitFor([&] { return fs::is_symlink(drives() / "Z:"); })) << name;
        EXPECT_EQ(fs::read_symlink(drives() / "Z:"), folder) << name;
        // The tree may differ from the snapshot by the one link and nothing else.
        EXPECT_EQ(testing_support::tree(root()), withPath(before, drives() / "Z:")) << name;

        startProgram("SUBST Z: /D", WindowStyle::Hidden);
        EXPECT_TRUE(waitFor(noChildLeft)) << name;
        // symlink_status looks at the link itself; a plain exists would follow it and report on
        // the folder behind.
        ASSERT_TRUE(waitFor([&] { return !fs::exists(fs::symlink_status(drives() / "Z:")); }))
            << name;
        // Being back at the snapshot also gives the next name a clean start.
        EXPECT_EQ(testing_support::tree(root()), before) << name;
    }
}

TEST_F(ProgramStart, LettersThatAreNotOneLetterCreateNothing)
{
    const fs::path folder = root() / "data";
    fs::create_directory(folder);
    fs::create_directories(drives());
    const fs::path scratch = root() / "scratch";
    fs::create_directory(scratch);
    const auto before = testing_support::tree(root());
    // The text is pasted in front of a colon: "Z:" becomes "Z::", and "Z: & touch pwned" splits
    // into Z:, &, touch and pwned:, which a shell would run as a second command.
    for (const std::string letter : {"../x", "ZZ", "", "Z:", "-h", "&", "Z: & touch pwned"}) {
        // The words that startProgram hands to the command interpreter, run to the end.
        const std::vector<std::string> words = platform::splitCommandLine(
            "/c SUBST " + letter + ": " + platform::shortPathName(folder.string()));
        // Run directly and to the end, because the exit status and the error text are needed here.
        const testing_support::Finished finished =
            testing_support::runProgram(platform::standInPath("command"), words, scratch);
        EXPECT_NE(finished.status, 0) << letter;
        EXPECT_NE(finished.errors.find("subst: "), std::string::npos) << letter;
        EXPECT_EQ(testing_support::tree(root()), before) << letter;
    }
}

TEST_F(ProgramStart, CommandInterpreterRefusesWhatItCannotRun)
{
    const fs::path scratch = root() / "scratch";
    fs::create_directory(scratch);
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Misuse of the interpreter ends with 1; a program that cannot be found ends with 127, as in a
    // POSIX shell. "/C" passes as the switch, so that row gets as far as the missing command, and
    // "|" is looked up as a program name.
    const Case cases[] = {
        {"no switch", {}, 1, "command: usage"},
        {"no /c", {"SUBST"}, 1, "command: usage"},
        {"no command", {"/C"}, 1, "command: no command"},
        {"unknown program", {"/c", "no-such-program"}, 127, "no-such-program"},
        {"pipe is a word", {"/c", "|", "x"}, 127, "\"|\""},
    };
    for (const Case &c : cases) {
        const testing_support::Finished finished =
            testing_support::runProgram(platform::standInPath("command"), c.arguments, scratch);
        EXPECT_EQ(finished.status, c.status) << c.name;
        EXPECT_NE(finished.errors.find(c.message), std::string::npos) << c.name << finished.errors;
    }
}

// The pid of the process running `program`, 0 while there is none.
pid_t runningCopyOf(const fs::path &program)
{
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        // Entries that are no process, or that may not be read, set the error and give an empty
        // path, which does not match. A match means the program has already been executed, since
        // until then the link names the starter's own binary. "self" leads to this test's binary,
        // so stoi gets only a number.
        if (fs::read_symlink(entry.path() / "exe", error) == program)
            return std::stoi(entry.path().filename().string());
    }
    return 0;
}

// Returns what follows the field's name, its colon and its tab, or an empty string if the field is
// absent; the callers that pass the result to stoull would then get an exception.
std::string statusLine(pid_t pid, const std::string &field)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":\t", 0) == 0)
            return line.substr(field.size() + 2);
    return "";
}

// A copy of sleep, watched from outside while it runs, so no shell of its own
// can hide what it was given.
TEST_F(ProgramStart, ProgramRunsInASessionOfItsOwnWithCleanState)
{
    const fs::path program = root() / "my programs" / "sleeper";
    fs::create_directory(program.parent_path());
    fs::copy_file("/bin/sleep", program);
    // dup2 leaves the new descriptor without close-on-exec, so 57 would reach the program unless
    // the start closes it.
    const int leaked = dup2(open("/dev/null", O_RDONLY), 57);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // A blocked signal and an ignored one both survive exec, so the program would inherit them if
    // the start did not reset them.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    const auto previousHandler = signal(SIGUSR2, SIG_IGN);

    startProgram(platform::quoteArgument(program.string()) + " 60", WindowStyle::Hidden);

    // The caller's own state can be restored now, as the program has already been started.
    sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
    signal(SIGUSR2, previousHandler);
    close(leaked);
    pid_t pid = 0;
    ASSERT_TRUE(waitFor([&] { return (pid = runningCopyOf(program)) != 0; }));
    const fs::path proc = "/proc/" + std::to_string(pid);
    // A process whose session id equals its own pid leads that session.
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_NE(getsid(pid), getsid(0));
    for (const char *stream : {"0", "1", "2"})
        EXPECT_EQ(fs::read_symlink(proc / "fd" / stream), "/dev/null") << stream;
    EXPECT_FALSE(fs::exists(fs::symlink_status(proc / "fd" / "57")));
    EXPECT_EQ(statusLine(pid, "SigBlk"), "0000000000000000");
    // Signals 32 and 33 belong to the C library's threads; it keeps them to itself.
    const unsigned long long libraryOwn = 3ull << 31;
    EXPECT_EQ(std::stoull(statusLine(pid, "SigIgn"), nullptr, 16) & ~libraryOwn, 0u);
    // The program would otherwise sleep for 60 seconds, well past the end of the test.
    kill(pid, SIGKILL);
    EXPECT_TRUE(waitFor(noChildLeft));
}

// Every started program is reaped when it ends, also while one started before it
// still runs; this process itself waits for none of them here.
TEST_F(ProgramStart, AProgramThatRunsOnKeepsNoLaterOneAZombie)
{
    const fs::path longSleeper = root() / "long sleeper";
    const fs::path shortSleeper = root() / "short sleeper";
    fs::copy_file("/bin/sleep", longSleeper);
    fs::copy_file("/bin/sleep", shortSleeper);

    startProgram(platform::quoteArgument(longSleeper.string()) + " 60", WindowStyle::Hidden);
    pid_t running = 0;
    ASSERT_TRUE(waitFor([&] { return (running = runningCopyOf(longSleeper)) != 0; }));
    // Half a second has to be long enough for the polling below to find the process before it
    // ends.
    startProgram(platform::quoteArgument(shortSleeper.string()) + " 0.5", WindowStyle::Hidden);
    pid_t ending = 0;
    ASSERT_TRUE(waitFor([&] { return (ending = runningCopyOf(shortSleeper)) != 0; }));

    // A zombie keeps its /proc entry until it is reaped.
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + std::to_string(ending)); }));
    // The long sleeper still runs, so the short one was reaped without waiting for it.
    EXPECT_TRUE(fs::exists("/proc/" + std::to_string(running)));
    kill(running, SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + std::to_string(running)); }));
}

// A caller that has the kernel reap its children, as the restorer does, gets no
// thread to wait for them; the program still leaves no zombie, and does not
// inherit the ignored SIGCHLD.
TEST_F(ProgramStart, ChildrenReapedByTheSystemNeedNoThreadOfTheCaller)
{
    const fs::path sleeper = root() / "sleeper";
    fs::copy_file("/bin/sleep", sleeper);
    // With SIGCHLD ignored the kernel discards ended children by itself. An ignored signal also
    // survives exec, hence the check of the program's own mask below.
    const auto previousHandler = signal(SIGCHLD, SIG_IGN);
    const std::string threadsBefore = statusLine(getpid(), "Threads");

    startProgram(platform::quoteArgument(sleeper.string()) + " 1", WindowStyle::Hidden);
    pid_t pid = 0;
    ASSERT_TRUE(waitFor([&] { return (pid = runningCopyOf(sleeper)) != 0; }));
    const unsigned long long childSignal = 1ull << (SIGCHLD - 1);
    EXPECT_EQ(std::stoull(statusLine(pid, "SigIgn"), nullptr, 16) & childSignal, 0u);
    // An equal count means that the start left no waiting thread behind in this process.
    EXPECT_EQ(statusLine(getpid(), "Threads"), threadsBefore);
    // A zombie keeps its /proc entry until it is reaped.
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/proc/" + std::to_string(pid)); }));
    signal(SIGCHLD, previousHandler);
}

TEST_F(ProgramStart, NormalStyleKeepsTheCallersOutput)
{
    const fs::path program = root() / "report";
    // Inside the command substitution $$ is still the script's own pid, so the links show the
    // script's streams and not the pipe of the substitution. The report is written under another
    // name and then renamed, so once the .out file exists it is complete.
    makeExecutable(program,
                   "#!/bin/sh\n"
                   "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                   "{ echo \"$streams\"; echo \"$1\"; } > \"$0.tmp\"; mv \"$0.tmp\" \"$0.out\"\n");
    const fs::path output = root() / "caller-output";
    const int saved = dup(STDOUT_FILENO);
    const int file = open(output.c_str(), O_WRONLY | O_CREAT, 0600);
    // Standard output now goes to the file, and the extra descriptor can be closed. The copy in
    // saved is needed to undo this.
    dup2(file, STDOUT_FILENO);
    close(file);

    startProgram(platform::quoteArgument(program.string()) + " \"an argument\"",
                 WindowStyle::Normal);

    // Put back before the checks, so that their messages go to the usual output.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    const fs::path out = program.string() + ".out";
    ASSERT_TRUE(waitFor([&] { return fs::exists(out); }));
    std::istringstream report(readFile(out));
    std::string in, stdoutTarget, stderrTarget, argument;
    std::getline(report, in);
    std::getline(report, stdoutTarget);
    // This line has to be read although it is not compared, since the argument comes after it.
    std::getline(report, stderrTarget);
    std::getline(report, argument);
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(stdoutTarget, output.string());
    EXPECT_EQ(argument, "an argument");
}

TEST_F(ProgramStart, ExplorerOpensTheDrivesFolderInTheFileManager)
{
    const fs::path bin = root() / "bin";
    fs::create_directory(bin);
    makeExecutable(bin / "xdg-open",
                   "#!/bin/sh\necho \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0.out\"\n");
    // The planted xdg-open comes first and so wins over an installed one; the system folders stay
    // because the script needs mv.
    const testing_support::ScopedVariable path("PATH", bin.string() + ":/usr/bin:/bin");

    startProgram("explorer.exe", WindowStyle::Normal);

    ASSERT_TRUE(waitFor([&] { return fs::exists(bin / "xdg-open.out"); }));
    EXPECT_EQ(readFile(bin / "xdg-open.out"), drives().string() + "\n");
    // Resolving the command creates nothing, so the folder must have been made by the start.
    EXPECT_TRUE(fs::is_directory(drives()));
    EXPECT_TRUE(waitFor(noChildLeft));
}

TEST_F(ProgramStart, AFailedStartIsReported)
{
    const fs::path garbage = root() / "not a program";
    // The literal is split because E is a hex digit and would be taken into the \x7f escape. The
    // length 12 is that one byte plus the 11 characters of "ELF garbage".
    makeExecutable(garbage, std::string("\x7f"
                                        "ELF garbage",
                                        12));
    struct Case
    {
        const char *name;
        std::string line;
        std::string reason;
    };
    // The first two lines fail before there is a program to run. The last names an executable file
    // by its absolute path, so it fails only when the system tries to execute it, and that error
    // must still reach the caller.
    const Case cases[] = {
        {"unknown program", "no-such-program /x", "no-such-program"},
        {"empty line", "", "empty"},
        {"not an executable format", garbage.string(), "Exec format error"},
    };
    for (const Case &c : cases) {
        try {
            startProgram(c.line, WindowStyle::Hidden);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const platform::Error &error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.name << ": " << error.what();
        }
        // A failed start must not leave a child behind either.
        EXPECT_TRUE(waitFor(noChildLeft)) << c.name;
    }
}

TEST(ProgramStarter, ReplacesTheStartUntilPutBack)
{
    std::vector<std::string> lines;
    // The replacement holds a reference to lines, so it must be taken out before this test
    // returns. It copies each line into a string because a string_view does not own its text.
    const platform::ProgramStarter real = platform::setProgramStarter(
        [&](std::string_view line, WindowStyle) { lines.emplace_back(line); });
    EXPECT_FALSE(real) << "the real start is the empty function";
    startProgram("no-such-program", WindowStyle::Normal);
    EXPECT_EQ(lines, std::vector<std::string>{"no-such-program"});
    // Setting the empty function returns the replacement that was in place and brings back the
    // real start, which the throw below confirms.
    EXPECT_TRUE(platform::setProgramStarter({}));
    EXPECT_THROW(startProgram("no-such-program", WindowStyle::Normal), platform::Error);
}

// shortPathName turns "/D" into a form that SUBST cannot take for its unmap switch.
TEST_F(ProgramStart, RootFolderNamedDIsMappedNotUnmapped)
{
    const fs::path folder = "/D";
    // True only if this call made the folder, so a /D that was there before is not removed
    // afterwards.
    const bool made = fs::create_directory(folder);
    if (!made && !fs::is_directory(folder))
        GTEST_SKIP() << "cannot create " << folder;
    fs::create_directories(drives());
    // The mapping command gives the root folder D as "/D/.", which SUBST cannot
    // take for its unmap switch.
    startProgram("command.com /c SUBST Z: /D/.", WindowStyle::Hidden);
    // The result is kept so that /D can be removed before the ASSERT, which leaves the test at
    // once on failure. Neither this check nor read_symlink needs the link's target to exist.
    const bool mapped = waitFor([&] { return fs::is_symlink(drives() / "Z:"); });
    if (made)
        fs::remove(folder);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(fs::read_symlink(drives() / "Z:"), folder);
}
