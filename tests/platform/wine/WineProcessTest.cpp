#include "platform/programs/StandIns.h"

#include "tests/support/PrefixFolders.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::Finished;
using testing_support::Listing;
using testing_support::runProgram;

namespace {

// The real programs with WinePrefixes set in the store: one usable prefix and one
// that is missing. Places are off and the home folder is a scratch one, so the
// user's own bookmarks are never touched.
class WineProcess : public ::testing::Test
{
protected:
    // missing() is not made here, since it has to be the prefix that gets skipped. The display
    // variables are dropped for the whole test process and not put back.
    void SetUp() override
    {
        fs::create_directories(drives());
        fs::create_directories(scratch());
        fs::create_directories(data());
        testing_support::makePrefix(prefix(), testing_support::freshEntries());
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    void writeStore(const std::string &slots) const
    {
        writeStoreFor(prefix().string() + ";" + missing().string(), slots);
    }
    // The slots land right after the [Options] keys, so a non-empty text has to open with its own
    // section header, such as [Drive], or its keys would count as options.
    void writeStoreFor(const std::string &prefixes, const std::string &slots) const
    {
        environment_.writeStore("[Options]\nPlaces=0\nWinePrefixes=" + prefixes + "\n" + slots);
    }

    Finished subst(const std::vector<std::string> &arguments) const
    {
        return runProgram(platform::standInPath("subst"), arguments, scratch());
    }

    // An empty optional equals no Listing, so comparing it with an expected listing fails.
    std::optional<Listing> letters() const
    {
        return testing_support::listing(prefix() / "dosdevices");
    }

    Listing freshWith(const Listing &more) const
    {
        Listing entries = testing_support::freshEntries();
        entries.insert(more.begin(), more.end());
        return entries;
    }

    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path scratch() const { return environment_.root() / "scratch"; }
    fs::path data() const { return environment_.root() / "data"; }
    fs::path prefix() const { return environment_.root() / "prefix"; }
    fs::path missing() const { return environment_.root() / "gone"; }
    fs::path home() const { return environment_.root() / "home"; }

private:
    // Declared before home_, whose initialiser calls home() and so needs environment_ built
    // already.
    testing_support::TempEnvironment environment_;
    testing_support::ScopedVariable home_{"HOME", home().string()};
};

} // namespace

TEST_F(WineProcess, SubstMapsAndUnmapsTheLetterInThePrefixes)
{
    writeStore("");
    const Finished mapped = subst({"Y:", data().string()});
    EXPECT_EQ(mapped.status, 0) << "a skipped prefix does not fail the mapping";
    // The prefix's y: points at the Y: entry of the drives folder, not at data() directly.
    EXPECT_EQ(letters(), freshWith({{"y:", (drives() / "Y:").string()}}));
    EXPECT_EQ(mapped.errors,
              "subst: skipped the Wine prefix " + missing().string() + ": missing\n");

    // A fresh prefix already has z: leading to /, so this letter collides with an entry that has
    // to survive.
    const Finished held = subst({"Z:", data().string()});
    EXPECT_EQ(held.status, 0) << "a letter held in a prefix does not fail the mapping";
    EXPECT_EQ(fs::read_symlink(prefix() / "dosdevices/z:"), "/");

    EXPECT_EQ(subst({"Y:", "/D"}).status, 0);
    // Comparing with the complete fresh listing shows both that y: went and that z: was spared.
    EXPECT_EQ(letters(), testing_support::freshEntries());
    EXPECT_FALSE(fs::exists(missing()));
}

TEST_F(WineProcess, RestoreLeavesExactlyTheLiveLettersAndStatusShowsThem)
{
    // An entry of the kind a past mapping leaves: x: points into the drives folder, but no slot
    // asks for X.
    testing_support::makeEntries(prefix() / "dosdevices", {{"x:", (drives() / "X:").string()}});
    // Slots 0 and 1 share a folder that exists; slot 2 names one that does not, so its status line
    // carries missing: for the usable prefix.
    writeStore("[Drive]\n0=Y\n1=Z\n2=W\n[Folder]\n0=" + data().string() + "\n1=" + data().string() +
               "\n2=" + (data() / "gone").string() + "\n");

    const Finished restored = runProgram(SORVBOOT, {}, scratch());
    EXPECT_EQ(restored.status, 0) << restored.errors;
    const Listing expected = freshWith({{"y:", (drives() / "Y:").string()}});
    // Both conditions must hold in one poll. Z: in the drives folder shows that slot 1 was mapped
    // although the prefix keeps its own z:.
    EXPECT_TRUE(testing_support::waitFor([&] {
        return fs::is_symlink(drives() / "Z:") && letters() == expected;
    })) << "the stale x: goes, y: comes, Wine's own z: stays";
    // Repeats the comparison so that a timeout prints the two listings rather than only a false
    // condition.
    EXPECT_EQ(letters(), expected);

    const Finished status = runProgram(SORVBOOT, {"--status"}, scratch());
    std::vector<std::string> lines;
    // Keeps only text closed by a newline: "a\nb" would yield a and drop b.
    for (std::size_t start = 0, end; (end = status.output.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(status.output.substr(start, end - start));
    // Stops the test on a wrong count, since lines[0] to lines[3] are indexed below.
    ASSERT_EQ(lines.size(), 10u) << status.output;
    const std::string prefixes = "\tthere:" + prefix().string() + "\tskipped:" + missing().string();
    EXPECT_TRUE(lines[0].ends_with(prefixes)) << lines[0];
    EXPECT_TRUE(
        lines[1].ends_with("\theld:" + prefix().string() + "\tskipped:" + missing().string()))
        << lines[1];
    EXPECT_TRUE(
        lines[2].ends_with("\tmissing:" + prefix().string() + "\tskipped:" + missing().string()))
        << lines[2];
    EXPECT_EQ(lines[3], "3\tunset\t\t\tドライブ名が設定されていません") << "no letter, no prefixes";
}

// A live letter that a prefix's own entry holds never reaches the Windows
// programs there, so the status says the slot is not what was asked for; its
// line stays as it was.
TEST_F(WineProcess, StatusFailsForALiveLetterHeldByAPrefix)
{
    // prefixField is the word before the prefix's path in the status line; exitStatus is what
    // --status must return for that row.
    struct Row
    {
        std::string letter;
        std::string prefixField;
        int exitStatus;
    };
    const Row rows[] = {
        {"Y", "there:", 0}, {"Z", "held:", 1}, // Wine's own z: -> /
    };
    for (const Row &row : rows) {
        writeStore("[Drive]\n0=" + row.letter + "\n[Folder]\n0=" + data().string() + "\n");
        // subst makes the letter live without a restore, so both rows begin with live and differ
        // only in the prefix field and the exit status.
        ASSERT_EQ(subst({row.letter + ":", data().string()}).status, 0) << row.letter;

        const Finished status = runProgram(SORVBOOT, {"--status"}, scratch());

        EXPECT_EQ(status.status, row.exitStatus) << row.letter << ": " << status.output;
        const std::string line = status.output.substr(0, status.output.find('\n'));
        EXPECT_TRUE(line.starts_with("0\tlive\t" + row.letter + "\t")) << line;
        EXPECT_TRUE(line.ends_with("\t" + row.prefixField + prefix().string() +
                                   "\tskipped:" + missing().string()))
            << line;
        // Frees the letter so that the next row does not start with this one's mapping.
        ASSERT_EQ(subst({row.letter + ":", "/D"}).status, 0) << row.letter;
    }
}

// A Flatpak bottle gets the folder itself, which its sandbox can see only once
// it is shared: until then the status says so, with the command that shares it.
TEST_F(WineProcess, AFlatpakBottleGetsTheFolderAndTheStatusTellsHowToShareIt)
{
    const char *const app = "com.usebottles.bottles";
    const fs::path bottle = home() / ".var/app" / app / "data/bottles/bottles/Games";
    const fs::path flatpak = home() / "flatpak";
    // Both Flatpak installation folders are moved into the scratch home, so overrides set on the
    // machine cannot decide whether the folder counts as shared.
    const testing_support::ScopedVariable system("FLATPAK_SYSTEM_DIR",
                                                 (flatpak / "system").string());
    const testing_support::ScopedVariable user("FLATPAK_USER_DIR", (flatpak / "user").string());
    testing_support::makePrefix(bottle, testing_support::freshEntries());
    writeStoreFor(bottle.string(), "[Drive]\n0=Y\n[Folder]\n0=" + data().string() + "\n");

    ASSERT_EQ(subst({"Y:", data().string()}).status, 0);
    // Here the link names the mapped folder itself with /. appended, not the drives folder's Y: as
    // in the fixture's prefix.
    EXPECT_EQ(testing_support::listing(bottle / "dosdevices"),
              freshWith({{"y:", data().string() + "/."}}));

    // The part both status calls share: while unshared, the explanation and the command stand
    // between line and there; once shared, there follows line directly.
    const std::string line =
        "0\tlive\tY\t" + data().string() + "\tY: は「" + data().string() + "」を指しています";
    const std::string there = "\tthere:" + bottle.string() + "\n";
    const Finished unshared = runProgram(SORVBOOT, {"--status"}, scratch());
    EXPECT_EQ(unshared.status, 1);
    EXPECT_EQ(unshared.output.substr(0, unshared.output.find('\n') + 1),
              line + "。Flatpak「" + app + "」はフォルダ「" + data().string() +
                  "」を読めないので、その中の Windows プログラムには届きません。共有するには: "
                  "flatpak override --user --filesystem=" +
                  data().string() + " " + app + there);

    // The same kind of file that flatpak override --user writes: named after the app, with the
    // shared folders under filesystems.
    fs::create_directories(flatpak / "user/overrides");
    testing_support::writeFile(flatpak / "user/overrides" / app,
                               "[Context]\nfilesystems=" + data().string() + ";\n");
    const Finished shared = runProgram(SORVBOOT, {"--status"}, scratch());
    EXPECT_EQ(shared.status, 0) << shared.output;
    EXPECT_EQ(shared.output.substr(0, shared.output.find('\n') + 1), line + there);

    const Finished unpublished = runProgram(SORVBOOT, {"--unpublish"}, scratch());
    EXPECT_EQ(unpublished.status, 0) << unpublished.errors;
    EXPECT_EQ(testing_support::listing(bottle / "dosdevices"), testing_support::freshEntries());
    EXPECT_TRUE(fs::is_symlink(drives() / "Y:")) << "the mapping itself stays";
}
