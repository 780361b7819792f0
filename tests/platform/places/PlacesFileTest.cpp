#include "platform/places/PlacesFile.h"
#include "platform/PlatformError.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace fs = std::filesystem;
using platform::MissingFile;
using platform::rewritePlacesFile;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

std::string appendOurs(std::string_view text)
{
    return std::string(text) + "ours\n";
}

class PlacesFile : public testing::Test
{
protected:
    fs::path file() const { return environment_.root() / "places" / "bookmarks"; }
    fs::path folder() const { return file().parent_path(); }

    TempEnvironment environment_;
};

} // namespace

// A file manager that rewrites the file between our read and our rename loses
// nothing: the change is made again on its text.
TEST_F(PlacesFile, AFileRewrittenMeanwhileIsChangedAgainOnTheNewText)
{
    fs::create_directories(folder());
    writeFile(file(), "theirs\n");
    int calls = 0;
    rewritePlacesFile(file(), MissingFile::Create, [&](std::string_view text) {
        if (++calls == 1)
            writeFile(file(), "theirs\ntheir new line\n");
        return appendOurs(text);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readFile(file()), "theirs\ntheir new line\nours\n");
}

TEST_F(PlacesFile, AFileThatNeverHoldsStillIsLeftAsTheOtherProgramWroteIt)
{
    fs::create_directories(folder());
    writeFile(file(), "theirs\n");
    int calls = 0;
    EXPECT_THROW(rewritePlacesFile(file(), MissingFile::Create,
                                   [&](std::string_view text) {
                                       writeFile(file(), "theirs " + std::to_string(++calls));
                                       return appendOurs(text);
                                   }),
                 platform::Error);
    EXPECT_EQ(readFile(file()), "theirs " + std::to_string(calls));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
        << "a temporary file was left";
}

TEST_F(PlacesFile, AMissingFileIsCreatedWithItsFolderOnlyWhenAskedAndNeeded)
{
    rewritePlacesFile(file(), MissingFile::Leave, appendOurs);
    EXPECT_FALSE(fs::exists(folder()));
    rewritePlacesFile(file(), MissingFile::Create, [](std::string_view) { return std::string(); });
    EXPECT_FALSE(fs::exists(folder()));
    rewritePlacesFile(file(), MissingFile::Create, appendOurs);
    EXPECT_EQ(readFile(file()), "ours\n");
}

TEST_F(PlacesFile, TheModeStaysAndALinkIsWrittenAtItsTarget)
{
    fs::create_directories(folder());
    const fs::path real = environment_.root() / "dotfiles-bookmarks";
    writeFile(real, "theirs\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, file());
    rewritePlacesFile(file(), MissingFile::Leave, appendOurs);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(real), "theirs\nours\n");
    struct stat status;
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(PlacesFile, SomethingOtherThanARegularFileIsNeitherReadNorReplaced)
{
    fs::create_directories(folder());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_THROW(rewritePlacesFile(file(), MissingFile::Create, appendOurs), platform::Error);
    EXPECT_EQ(fs::status(file()).type(), fs::file_type::fifo);
}

TEST_F(PlacesFile, AnUnchangedTextIsNotWritten)
{
    fs::create_directories(folder());
    writeFile(file(), "theirs\n");
    struct stat status;
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    rewritePlacesFile(file(), MissingFile::Create,
                      [](std::string_view text) { return std::string(text); });
    struct stat after;
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, status.st_ino) << "the file was replaced";
}
