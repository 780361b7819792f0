/*
 * Exercises two ways of changing a file that other programs write too: rewritePlacesFile takes a
 * function from the old text to the new one, editPlacesFile a function from the old text to
 * splices. Both start over on the newer text when another writer gets in between, write nothing
 * when the bytes would stay the same, and create a missing file only on request. The callbacks
 * play the other writer, as they run after the read and before the result is put in place.
 * splicedText, which joins text and splices, is also tested alone.
 */
#include "platform/places/PlacesFile.h"
#include "platform/PlatformError.h"
#include "tests/support/TempEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace fs = std::filesystem;
using platform::editPlacesFile;
using platform::MissingFile;
using platform::rewritePlacesFile;
using platform::detail::Splice;
using testing_support::readFile;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

// On the empty text that stands for a missing file, the result is just the added line.
std::string appendOurs(std::string_view text)
{
    return std::string(text) + "ours\n";
}

// The file lies one folder below the environment's root and that folder is not made here, so a
// test can see whether a call created it. Tests that need it make it themselves.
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
    // The first call is handed the old line and changes the file before it returns, which makes
    // its own result stale. Putting that result in place would drop the other program's new line;
    // the second call gets both lines and adds to them.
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
    // Every call leaves a new text in the file ("theirs 1", "theirs 2" and so on), so no attempt
    // finds the file as it was read. The attempts have to be limited and end in an error, not in a
    // loop without end or a forced write.
    EXPECT_THROW(rewritePlacesFile(file(), MissingFile::Create,
                                   [&](std::string_view text) {
                                       writeFile(file(), "theirs " + std::to_string(++calls));
                                       return appendOurs(text);
                                   }),
                 platform::Error);
    // The count comes from the callback, so the test holds for whatever number of attempts is
    // allowed.
    EXPECT_EQ(readFile(file()), "theirs " + std::to_string(calls));
    // One entry in the folder is the file itself; a second would be a leftover of a failed
    // attempt.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
        << "a temporary file was left";
}

TEST_F(PlacesFile, AMissingFileIsCreatedWithItsFolderOnlyWhenAskedAndNeeded)
{
    // The order of these steps matters, as the last one creates the file. Before it, neither Leave
    // nor an empty result under Create may make even the folder.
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
    // The new text has to land at the link's target. A rename onto the link's own path would turn
    // the link into a plain file and leave the real one with the old text.
    fs::create_symlink(real, file());
    rewritePlacesFile(file(), MissingFile::Leave, appendOurs);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(real), "theirs\nours\n");
    struct stat status;
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits. A file put in place by rename
    // brings its own mode, so the old 0640 has to be carried over to it.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(PlacesFile, SomethingOtherThanARegularFileIsNeitherReadNorReplaced)
{
    fs::create_directories(folder());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, so code that opened it like a plain file
    // would hang here; the type has to be found out without such a wait.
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
    // The inode number shows a replacement that the contents cannot: a new file renamed into place
    // has another one even when its bytes are the same.
    EXPECT_EQ(after.st_ino, status.st_ino) << "the file was replaced";
}

TEST(Splices, MakeTheTextInOrderOrAreRefused)
{
    const struct
    {
        const char *name;
        // A splice replaces the bytes from its first offset up to, but not including, its second;
        // equal offsets insert. Offsets count in the original text, not in the text as changed so
        // far: on abcdef, {1, 2, "BB"} and {4, 6, ""} keep a, put BB for b, keep cd and drop ef,
        // which gives aBBcd.
        std::vector<Splice> splices;
        const char *expected; // nullptr: refused
    } rows[] = {
        {"none", {}, "abcdef"},
        {"insert at the start", {{0, 0, "<"}}, "<abcdef"},
        {"insert at the end", {{6, 6, ">"}}, "abcdef>"},
        {"replace and remove", {{1, 2, "BB"}, {4, 6, ""}}, "aBBcd"},
        {"two inserts at one place", {{3, 3, "x"}, {3, 3, "y"}}, "abcxydef"},
        {"the whole text", {{0, 6, "new"}}, "new"},
        {"out of order", {{4, 5, ""}, {1, 2, ""}}, nullptr},
        {"overlapping", {{1, 4, ""}, {3, 5, ""}}, nullptr},
        {"past the end", {{5, 7, ""}}, nullptr},
        {"ending before it begins", {{3, 2, ""}}, nullptr},
    };
    // Splices may touch but not go back: after {1, 4} the next one has to begin at 4 or later, so
    // {3, 5} is refused. Two inserts at 3 are allowed and keep their order.
    for (const auto &row : rows) {
        if (row.expected)
            EXPECT_EQ(platform::detail::splicedText("abcdef", row.splices), row.expected)
                << row.name;
        else
            EXPECT_THROW(platform::detail::splicedText("abcdef", row.splices), platform::Error)
                << row.name;
    }
}

// A large file changed in a few places is written from the splices of its
// text, as a whole new text would be: made again on a writer's text that got
// in between, created when missing only when asked and not empty.
TEST_F(PlacesFile, AnEditIsWrittenFromItsSplicesAndMadeAgainOnAWritersText)
{
    fs::create_directories(folder());
    writeFile(file(), "<theirs/>\n");
    int calls = 0;
    editPlacesFile(file(), MissingFile::Leave, [&](std::string_view text) {
        if (++calls == 1)
            writeFile(file(), "<theirs/><new/>\n");
        // Looked up in the text of this very call: the line ends at 9 in the first text and at 15
        // in the second, so an offset kept from the first call would cut into the new text.
        const std::size_t end = text.find('\n');
        return std::vector<Splice>{{0, 0, "<top>"}, {end, end, "<ours/></top>"}};
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readFile(file()), "<top><theirs/><new/><ours/></top>\n");

    const fs::path missing = folder() / "missing";
    const auto ours = [](std::string_view) {
        return std::vector<Splice>{{0, 0, "ours\n"}};
    };
    editPlacesFile(missing, MissingFile::Leave, ours);
    // An insert of nothing into the empty text leaves it empty, and then even Create makes no
    // file.
    editPlacesFile(missing, MissingFile::Create, [](std::string_view) {
        return std::vector<Splice>{{0, 0, ""}};
    });
    EXPECT_FALSE(fs::exists(missing));
    editPlacesFile(missing, MissingFile::Create, ours);
    EXPECT_EQ(readFile(missing), "ours\n");
}

// Splices that give the bytes the file holds write nothing, however they are
// made up; splices out of order change nothing and leave nothing beside it.
TEST_F(PlacesFile, AnEditIsWrittenOnlyWhenItChangesTheBytesAndItsSplicesAreInOrder)
{
    fs::create_directories(folder());
    writeFile(file(), "aaab");
    struct stat status;
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    // All three sets give aaab again, the last by dropping the first a and inserting another at 3.
    // So it is the resulting bytes that have to be compared, not whether there are any splices.
    const std::vector<std::vector<Splice>> same = {
        {},
        {{1, 3, "aa"}},
        {{0, 1, ""}, {3, 3, "a"}},
    };
    for (const std::vector<Splice> &splices : same)
        editPlacesFile(file(), MissingFile::Leave, [&](std::string_view) { return splices; });
    struct stat after;
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, status.st_ino) << "the file was replaced";

    // Both splices lie within the four bytes, but the second stands before the first.
    EXPECT_THROW(editPlacesFile(file(), MissingFile::Leave,
                                [](std::string_view) {
                                    return std::vector<Splice>{{3, 4, ""}, {0, 1, ""}};
                                }),
                 platform::Error);
    // Offset 4 is the end of the text and would do for an insert; the end at 5 is one past it.
    EXPECT_THROW(editPlacesFile(file(), MissingFile::Leave,
                                [](std::string_view) {
                                    return std::vector<Splice>{{4, 5, "x"}};
                                }),
                 platform::Error);
    EXPECT_EQ(readFile(file()), "aaab");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
        << "a temporary file was left";
}
