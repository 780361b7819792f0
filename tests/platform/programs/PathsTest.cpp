/*
 * Checks two path queries against real files: fileExists, which accepts only a visible ordinary
 * file, and shortPathName, which gives an absolute path already quoted for a command line. The
 * fixture builds one small tree for each test, with a dotfile, names holding blanks and quotes, a
 * link and a dangling link, and both tables point into it.
 */
#include "platform/FileExists.h"
#include "platform/programs/ShortPath.h"

#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::TempEnvironment;
using testing_support::writeFile;

namespace {

class Paths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(root() / "folder");
        fs::create_directories(root() / "with blank");
        writeFile(root() / "file.txt", "x");
        writeFile(root() / ".hidden", "x");
        writeFile(root() / "with blank" / "a \"b\".txt", "x");
        fs::create_symlink(root() / "file.txt", root() / "link");
        // A symbolic link may be made without its target; nothing creates "missing", so the link
        // stays dangling.
        fs::create_symlink(root() / "missing", root() / "dangling");
    }

    const fs::path &root() const { return environment_.root(); }

private:
    TempEnvironment environment_;
};

} // namespace

TEST_F(Paths, FileExistsMeansAnOrdinaryVisibleFile)
{
    struct Case
    {
        const char *name;
        std::string path;
        bool exists;
    };
    // Links are followed, so "link" counts as the file behind it and "dangling" as nothing. With a
    // slash at its end, "file.txt/" asks for a folder, and a file does not match.
    const Case cases[] = {
        {"empty", "", false},
        {"missing", (root() / "missing.txt").string(), false},
        {"folder", (root() / "folder").string(), false},
        {"file", (root() / "file.txt").string(), true},
        {"dotfile", (root() / ".hidden").string(), false},
        {"blank and quotes in the name", (root() / "with blank" / "a \"b\".txt").string(), true},
        {"link to a file", (root() / "link").string(), true},
        {"dangling link", (root() / "dangling").string(), false},
        {"trailing separator", (root() / "file.txt").string() + "/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::fileExists(c.path), c.exists) << c.name;
}

TEST_F(Paths, ShortPathIsTheAbsolutePathTakenWholeByACommandLine)
{
    // The expected unquoted forms contain this prefix as it is, so the table relies on a temporary
    // root without blanks or quotes.
    const std::string r = root().string();
    struct Case
    {
        const char *name;
        std::string path;
        std::string shortForm;
    };
    // A path that leads to nothing gives an empty string. Dots are removed by name: in
    // "/./folder/../folder/" the "." goes, "folder/.." cancels out and the last slash is dropped,
    // leaving "/folder". Unlike fileExists, this function takes folders and dotfiles.
    const Case cases[] = {
        {"empty", "", ""},
        {"missing", r + "/missing", ""},
        {"dangling link", r + "/dangling", ""},
        {"folder", r + "/folder", r + "/folder"},
        {"file", r + "/file.txt", r + "/file.txt"},
        {"dotfile", r + "/.hidden", r + "/.hidden"},
        {"trailing separator and dots", r + "/./folder/../folder/", r + "/folder"},
        {"link kept, not resolved", r + "/link", r + "/link"},
        {"blank is quoted", r + "/with blank", "\"" + r + "/with blank\""},
        {"quotes are escaped", r + "/with blank/a \"b\".txt",
         "\"" + r + "/with blank/a \\\"b\\\".txt\""},
        {"root", "/", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::shortPathName(c.path), c.shortForm) << c.name;
}

TEST_F(Paths, ShortPathOfARelativePathIsAbsolute)
{
    const fs::path previous = fs::current_path();
    fs::current_path(root());
    const std::string shortForm = platform::shortPathName("folder");
    // The current folder belongs to the whole process, so it is put back before the comparison and
    // before the fixture's root goes away.
    fs::current_path(previous);
    EXPECT_EQ(shortForm, (root() / "folder").string());
}
