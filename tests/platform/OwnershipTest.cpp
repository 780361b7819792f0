/*
 * Tries the ownership rules with two real accounts: Alice acts, while Bob owns what she must not
 * touch. The fixture's helpers lay out files, folders and links for either of them, then asAlice
 * runs one operation as Alice and turns its result or its refusal into a line of text. The tables
 * compare that line with the expected path or with the text from refused(). The last test builds
 * the error directly, without acting as Alice.
 */
#include "platform/Ownership.h"

#include "tests/support/TwoUsers.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ThrowawayUser;

namespace {

class Ownership : public testing_support::TwoUsers
{
protected:
    // What `operation` gives Alice: the path it returns, or "refused" with the
    // path and the owner that NotOwnedError names.
    std::string asAlice(const std::function<fs::path()> &operation) const
    {
        // The outcome carries only a status and a text, so a refusal has to be spelled out as text
        // in here. Other exceptions are not caught in the lambda.
        const ThrowawayUser::Outcome outcome = alice().run([&](std::string &text) {
            try {
                text = operation().string();
            } catch (const platform::NotOwnedError &refused) {
                text = "refused " + refused.path().string() + " of " +
                       platform::userName(refused.owner());
            }
            return 0;
        });
        // EXPECT and not ASSERT, because an ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_EQ(outcome.status, 0) << outcome.text;
        return outcome.text;
    }

    // Must match the text asAlice builds, word for word, or every expected refusal fails.
    static std::string refused(const fs::path &path, const ThrowawayUser &owner)
    {
        return "refused " + path.string() + " of " + owner.name();
    }
};

} // namespace

TEST_F(Ownership, AWriteGoesThroughALinkOnlyWhenTheLinkAndItsTargetAreTheUsers)
{
    const fs::path mine = folderOf(alice(), root() / "alice");
    const fs::path theirs = folderOf(bob(), root() / "bob");
    struct Row
    {
        const char *name;
        fs::path path;
        std::string expected;
    };
    // The initialisers run from top to bottom and create the files as they go: the fourth row
    // makes mine / "target", which the sixth row links to. All of it exists before the first
    // check.
    const Row rows[] = {
        {"nothing there", mine / "new", (mine / "new").string()},
        {"a file of the user's", fileOf(alice(), mine / "own"), (mine / "own").string()},
        {"another user's file", fileOf(bob(), mine / "planted"), refused(mine / "planted", bob())},
        {"the user's link to the user's file",
         linkOf(alice(), fileOf(alice(), mine / "target"), mine / "link"),
         (mine / "target").string()},
        {"the user's link to another user's file",
         linkOf(alice(), fileOf(bob(), theirs / "file"), mine / "to-bob"),
         refused(theirs / "file", bob())},
        {"another user's link to the user's file",
         linkOf(bob(), mine / "target", mine / "bobs-link"), refused(mine / "bobs-link", bob())},
        {"the user's link to nothing yet in another user's folder",
         linkOf(alice(), theirs / "not-yet", mine / "dangling"), refused(theirs, bob())},
        {"the user's link to nothing yet in the user's folder",
         linkOf(alice(), mine / "not-yet", mine / "own-dangling"), (mine / "not-yet").string()},
    };
    // For a link to nothing yet, the folder that would receive the file is judged: theirs /
    // "not-yet" is refused in the name of theirs, while mine / "not-yet" is returned as the
    // target.
    for (const Row &row : rows)
        EXPECT_EQ(asAlice([&] { return platform::ownWriteTarget(row.path); }), row.expected)
            << row.name;
    EXPECT_EQ(testing_support::readFile(theirs / "file"), "theirs\n");
}

TEST_F(Ownership, FoldersAreMadeOnlyInTheUsersOwnOrInASharedStickyFolder)
{
    const fs::path theirs = folderOf(bob(), root() / "bob");
    const fs::path mine = folderOf(alice(), root() / "alice");
    const fs::path sharedOfBob = folderOf(bob(), root() / "shared");
    // Both folders are Bob's and open to all, 01777 here and 0777 for theirs, so the sticky bit
    // alone decides between the two rows.
    fs::permissions(sharedOfBob, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(theirs, fs::perms::all);
    struct Row
    {
        const char *name;
        fs::path folder;
        std::string expected;
    };
    const Row rows[] = {
        {"in the user's folder", mine / "a" / "b", (mine / "a" / "b").string()},
        {"the user's existing folder", mine, mine.string()},
        {"in a shared folder with the sticky bit", sharedOfBob / "sorvane",
         (sharedOfBob / "sorvane").string()},
        {"in another user's folder, though it is open to all", theirs / "sorvane" / "drives",
         refused(theirs, bob())},
        {"another user's existing folder", theirs, refused(theirs, bob())},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(asAlice([&] {
                      // The folder is returned only if this call doesn't throw, so a path in the
                      // result means that Alice was let through.
                      platform::createOwnFolders(row.folder, 0700);
                      return row.folder;
                  }),
                  row.expected)
            << row.name;
    }
    EXPECT_FALSE(fs::exists(theirs / "sorvane")) << "nothing is made before the refusal";
    struct stat status;
    ASSERT_EQ(stat((mine / "a").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, alice().uid());
    // Looks at a, the folder in between, not at b: the mode asked for has to reach the parents
    // made on the way too.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((sharedOfBob / "sorvane").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, alice().uid());
}

TEST_F(Ownership, ARefusalNamesThePathAndItsOwner)
{
    const fs::path theirs = folderOf(bob(), root() / "bob");
    // Built outside asAlice, so the message ends in root and not in Alice's name.
    const platform::NotOwnedError error(theirs, bob().uid());
    EXPECT_EQ(error.kind(), platform::Error::Kind::NotOwned);
    EXPECT_EQ(std::string(error.what()), "refusing " + theirs.string() +
                                             ": it belongs to the user " + bob().name() +
                                             ", not to root");
}
