#include "platform/RegularFile.h"
#include "platform/PlatformError.h"

#include "tests/support/TempEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// `size` bytes that differ from place to place, so that a piece read twice or
// left out shows.
std::string patterned(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t at = 0; at < size; ++at)
        text[at] = static_cast<char>('a' + at * 7 % 26);
    return text;
}

} // namespace

// The size a caller passes in only sizes the room: what is read is the file as
// it is at the read, whether it grew or shrank since it was examined, or was
// never examined with a size at all.
TEST(ReadAll, ReadsTheFileToItsEndWhateverSizeItWasExaminedAt)
{
    const TempEnvironment environment;
    const fs::path path = environment.root() / "file";
    struct Case
    {
        const char *name;
        std::size_t bytes;
        std::optional<std::size_t> examined;
    };
    const Case cases[] = {
        {"empty", 0, std::nullopt},
        {"empty, examined so", 0, 0},
        {"one byte", 1, std::nullopt},
        {"as large as a piece read at once", 65536, std::nullopt},
        {"one past a piece", 65537, std::nullopt},
        {"large, examined at its size", 300'000, 300'000},
        {"grew from nothing, past many rooms", 300'000, 0},
        {"grew by one byte", 300'001, 300'000},
        {"grew to twice and more", 700'000, 300'000},
        {"shrank by one byte", 299'999, 300'000},
        {"shrank to nothing", 0, 300'000},
    };
    for (const Case &c : cases) {
        const std::string text = patterned(c.bytes);
        writeFile(path, text);
        const platform::Descriptor file = platform::openRegularFile(path);
        ASSERT_TRUE(file.valid()) << c.name;
        EXPECT_EQ(platform::readAll(file, path, c.examined), text) << c.name;
    }
}

TEST(ReadAll, ReadsOnWhereAnEarlierReadStopped)
{
    const TempEnvironment environment;
    const fs::path path = environment.root() / "file";
    const std::string text = patterned(100'000);
    writeFile(path, text);
    const platform::Descriptor file = platform::openRegularFile(path);
    char first[1000];
    ASSERT_EQ(::read(file.get(), first, sizeof first), ssize_t(sizeof first));
    EXPECT_EQ(platform::readAll(file, path), text.substr(sizeof first));
}

// A file changed between its examination and its read, by another program.
TEST(ReadAll, ReadsWhatTheFileHoldsAfterItsExamination)
{
    const TempEnvironment environment;
    const fs::path path = environment.root() / "file";
    const std::string text = patterned(50'000);
    for (const bool grows : {true, false}) {
        writeFile(path, text);
        struct stat status;
        const platform::Descriptor file = platform::openRegularFile(path, &status);
        ASSERT_EQ(std::size_t(status.st_size), text.size());
        const std::string now = grows ? text + patterned(70'000) : text.substr(0, 20'000);
        writeFile(path, now);
        EXPECT_EQ(platform::readAll(file, path, std::size_t(status.st_size)), now)
            << (grows ? "grew" : "shrank");
    }
}

// The kernel's own files say size 0 and still have bytes: a process's
// environment is one, here larger than a piece read at once. The
// process says it has begun before it is read (until its start is done, its
// environment reads as nothing) and waits for its input to end.
TEST(ReadAll, ReadsAFileThatSaysItIsEmptyToItsEnd)
{
    const std::string variable = "SORVANE_LARGE=" + patterned(100'000);
    int begun[2];
    int input[2];
    ASSERT_EQ(::pipe2(begun, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, begun[1], STDOUT_FILENO);
    char *const argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                          const_cast<char *>("echo; read line"), nullptr};
    char *const envp[] = {const_cast<char *>(variable.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(begun[1]);
    char line;
    const bool said = spawned == 0 && ::read(begun[0], &line, 1) == 1;
    ::close(begun[0]);
    const fs::path environ = "/proc/" + std::to_string(child) + "/environ";
    struct stat status
    {};
    std::optional<std::string> text;
    if (said) {
        const platform::Descriptor file = platform::openRegularFile(environ, &status);
        if (file.valid())
            text = platform::readAll(file, environ, std::size_t(status.st_size));
    }
    ::close(input[1]);
    if (spawned == 0)
        ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(said);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(text, variable + '\0');
}

TEST(ReadAll, ThrowsWhenTheReadFails)
{
    const TempEnvironment environment;
    const platform::Descriptor folder(
        ::open(environment.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    try {
        platform::readAll(folder, environment.root());
        FAIL() << "a folder was read";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.kind(), platform::Error::Kind::FileNotReadable);
        EXPECT_NE(std::string(error.what()).find("cannot read"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(environment.root().string()), std::string::npos)
            << error.what();
    }
}
