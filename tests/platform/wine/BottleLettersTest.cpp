/*
 * Checks how drive letters reach Wine prefixes inside a Flatpak app's own folder, compared with
 * prefixes elsewhere. A mapping is a symlink such as "Y:" in the drives folder; reconcileLetters
 * carries the live letters into the dosdevices folder of each prefix, and readPrefixLetters with
 * letterStates tells how a letter stands there. A Flatpak's prefix gets a link straight to the
 * mapped folder, marked by a closing "/." that sets it apart from the user's own entries, while
 * other prefixes get a link through the drives folder. The fixture sets up one bottle and one
 * mapping, and a test reconciles before it looks for the letter.
 */
#include "platform/Report.h"
#include "platform/wine/DosDevices.h"
#include "platform/wine/FlatpakAccess.h"
#include "platform/wine/PrefixDiscovery.h"
#include "platform/wine/WineLetters.h"

#include "tests/support/PrefixFolders.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using platform::wine::LetterState;

namespace {

const char *const BottlesApp = "com.usebottles.bottles";

void put(const fs::path &path, const std::string &text)
{
    // The metadata and override files lie several folders deep, so their parents are made first.
    fs::create_directories(path.parent_path());
    testing_support::writeFile(path, text);
}

// A Flatpak bottle in a scratch home folder, as Bottles makes it, and a folder
// mapped as Y: in the drives folder.
class BottleLetters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(music());
        fs::create_directories(drives());
        testing_support::makePrefix(bottle(), testing_support::freshEntries());
        fs::create_symlink(music(), drives() / "Y:");
        // The reporter is shared by the whole program and this one writes into the fixture, so the
        // old one is kept for TearDown to put back before reports_ is destroyed.
        oldReporter_ = platform::setReporter(
            [this](std::string_view message) { reports_.emplace_back(message); });
    }
    void TearDown() override { platform::setReporter(std::move(oldReporter_)); }

    fs::path home() const { return environment_.root() / "home"; }
    fs::path music() const { return home() / "Music"; }
    fs::path drives() const { return environment_.drivesFolder(); }
    fs::path bottle() const
    {
        return home() / ".var/app" / BottlesApp / "data/bottles/bottles/Games";
    }
    fs::path dosdevices() const { return bottle() / "dosdevices"; }

    void reconcile(const char *live) const
    {
        // The live letters are one string, a character for each: "Y", "WY", or "" when no mapping
        // is left.
        platform::wine::reconcileLetters({bottle()}, drives(), [live] { return live; });
    }
    std::optional<LetterState> state() const
    {
        // One prefix goes in, so the first state is the bottle's.
        return platform::wine::letterStates(platform::wine::readPrefixLetters({bottle()}, drives()),
                                            'Y')[0]
            .state;
    }
    // Gives the link's text as written, without following it, and throws when there is no link.
    std::string target() const { return fs::read_symlink(dosdevices() / "y:").string(); }
    const std::vector<std::string> &reports() const { return reports_; }

private:
    // Declared before home_, whose initializer calls home() and so needs the scratch root to
    // exist.
    testing_support::TempEnvironment environment_;
    testing_support::ScopedVariable home_{"HOME", home().string()};
    platform::Reporter oldReporter_;
    std::vector<std::string> reports_;
};

} // namespace

TEST(FlatpakApps, APrefixInsideAFlatpaksOwnFolder)
{
    const fs::path home = "/home/u";
    // The app is the folder right below .var/app, and the prefix has to lie deeper than that
    // folder. Dots are folded first: ".var/app/../app/x/y" becomes ".var/app/x/y" and gives "x".
    // Names are compared whole, so ".var/apps" does not count.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/.var/app/com.usebottles.bottles/data/bottles/bottles/Games",
         "com.usebottles.bottles"},
        {"/home/u/.var/app/net.lutris.Lutris/data/wine/", "net.lutris.Lutris"},
        {"/home/u/.var/app/./com.usebottles.bottles/x", "com.usebottles.bottles"},
        {"/home/u/.var/app/com.usebottles.bottles", ""},
        {"/home/u/.var/app", ""},
        {"/home/u/.var/app/../app/x/y", "x"},
        {"/home/u/.var/apps/x/y", ""},
        {"/home/u/.local/share/bottles/bottles/Games", ""},
        {"/home/other/.var/app/com.usebottles.bottles/data/bottles/bottles/Games", ""},
        {"relative/.var/app/x/y", ""},
    };
    for (const auto &[prefix, app] : cases)
        EXPECT_EQ(platform::wine::flatpakAppOf(prefix, home), app) << prefix;
    // Without a home folder there is nothing to measure the prefix against.
    EXPECT_EQ(platform::wine::flatpakAppOf("/home/u/.var/app/x/y", ""), "");
}

TEST(FlatpakApps, FolderTargetsAreMarkedAndExact)
{
    // The added "/." leads to the same folder, so it can serve as a mark without changing where
    // the link goes. The root gives "/.", not "//.".
    EXPECT_EQ(platform::wine::folderTarget("/home/u/Music"), "/home/u/Music/.");
    EXPECT_EQ(platform::wine::folderTarget("/"), "/.");
    for (const char *ours : {"/home/u/Music/.", "/.", "/mnt/a b/."})
        EXPECT_TRUE(platform::wine::isFolderTarget(ours)) << ours;
    // Near misses count as the user's: the path has to be absolute and without doubled slashes or
    // dots of its own, followed by one "/.".
    for (const char *theirs :
         {"/home/u/Music", "/", "../drive_c", "/home/u//Music/.", "/home/u/Music/./.",
          "/home/u/../Music/.", "home/u/.", "/home/u/./", "//.", "."})
        EXPECT_FALSE(platform::wine::isFolderTarget(theirs)) << theirs;
}

TEST_F(BottleLetters, TheLetterLeadsToTheFolderItself)
{
    testing_support::writeFile(music() / "song.txt", "la");

    reconcile("Y");

    EXPECT_EQ(target(), music().string() + "/.");
    EXPECT_EQ(testing_support::readFile(dosdevices() / "y:/song.txt"), "la");
    EXPECT_EQ(state(), LetterState::There);
    // Takes away the mapping but not the letter, whose link goes to the music folder directly.
    fs::remove(drives() / "Y:");
    EXPECT_EQ(testing_support::readFile(dosdevices() / "y:/song.txt"), "la")
        << "without the drives folder in between, the letter outlives the mapping until the "
           "next reconcile";
    EXPECT_EQ(state(), LetterState::There) << "Sorvane's, waiting to be removed";
    reconcile("");
    // symlink_status looks at the link itself; a check that follows it would also call a dangling
    // link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dosdevices() / "y:")));
    EXPECT_EQ(state(), LetterState::Missing);
    EXPECT_TRUE(reports().empty());
}

TEST_F(BottleLetters, ALetterOfSorvanesToAnotherFolderIsMadeAnew)
{
    const fs::path old = home() / "Old";
    fs::create_directories(old);
    // The mark makes this link Sorvane's, so reconciling may replace it although it leads to the
    // wrong folder.
    fs::create_symlink(old.string() + "/.", dosdevices() / "y:");
    EXPECT_EQ(state(), LetterState::Missing) << "it does not lead to the mapping";

    reconcile("Y");

    EXPECT_EQ(target(), music().string() + "/.");
    EXPECT_EQ(state(), LetterState::There);
}

TEST_F(BottleLetters, EntriesOfTheUsersStay)
{
    // Bottles' own drive settings write the chosen folder as it is.
    const std::string users = music().string();
    fs::create_symlink(users, dosdevices() / "y:");
    fs::create_symlink("/", dosdevices() / "x:");

    reconcile("Y");
    EXPECT_EQ(target(), users);
    EXPECT_EQ(state(), LetterState::Held);
    reconcile("");
    EXPECT_EQ(target(), users);
    EXPECT_EQ(fs::read_symlink(dosdevices() / "x:"), "/");
    EXPECT_EQ(fs::read_symlink(dosdevices() / "c:"), "../drive_c");
}

TEST_F(BottleLetters, TheRootFolderAndAMappingNoSubstMadeAlike)
{
    fs::remove(drives() / "Y:");
    fs::create_symlink("/", drives() / "Y:");
    // A relative target is read from the folder its link lies in, so the same text in the bottle
    // would point somewhere else.
    fs::create_symlink("relative", drives() / "W:");

    reconcile("WY");

    EXPECT_EQ(target(), "/.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dosdevices() / "w:")))
        << "a link in the drives folder that no mapping made names no folder to lead to";
}

TEST_F(BottleLetters, APrefixElsewhereStillLeadsThroughTheDrivesFolder)
{
    const fs::path prefix = home() / ".wine";
    testing_support::makePrefix(prefix, testing_support::freshEntries());
    // Both kinds of prefix go through one call, which shows that the form of the link is chosen
    // per prefix.
    platform::wine::reconcileLetters({prefix, bottle()}, drives(), [] { return "Y"; });
    EXPECT_EQ(fs::read_symlink(prefix / "dosdevices/y:"), drives() / "Y:");
    EXPECT_EQ(target(), music().string() + "/.");
}

// The sandbox imitated: bubblewrap shows the bottle its own folder and the
// folder shared with it, nothing of the runtime folder or the rest of the home.
TEST_F(BottleLetters, ASandboxThatSeesTheBottleAndTheFolderReachesTheLetter)
{
    const fs::path bwrap = "/usr/bin/bwrap";
    const fs::path scratch = home() / "scratch";
    fs::create_directories(scratch);
    // Just enough of the system, read-only, for cat to run; nothing of the home folder is in it.
    const std::vector<std::string> system = {"--ro-bind", "/usr",      "/usr",      "--symlink",
                                             "usr/lib",   "/lib",      "--symlink", "usr/lib64",
                                             "/lib64",    "--symlink", "usr/bin",   "/bin",
                                             "--proc",    "/proc",     "--dev",     "/dev"};
    if (!fs::exists(bwrap))
        GTEST_SKIP() << "bwrap is missing: tools/install-packages test installs bubblewrap";
    // Tries a trivial sandbox first, so that a machine that forbids them skips the test instead of
    // failing it.
    if (const auto tried =
            testing_support::runProgram(bwrap, {"--ro-bind", "/", "/", "true"}, scratch);
        tried.status != 0)
        GTEST_SKIP() << "bwrap cannot make a sandbox here (no user namespaces?): " << tried.errors;
    testing_support::writeFile(music() / "song.txt", "la");
    const fs::path regular = home() / ".wine";
    testing_support::makePrefix(regular, testing_support::freshEntries());
    platform::wine::reconcileLetters({bottle(), regular}, drives(), [] { return "Y"; });

    // Binds each shared folder at its own path, because the links hold absolute paths that have to
    // mean the same inside. cat ends with a non-zero status when the file cannot be reached.
    const auto inside = [&](const std::vector<std::string> &shared, const fs::path &file) {
        std::vector<std::string> arguments = system;
        for (const std::string &folder : shared)
            arguments.insert(arguments.end(), {"--bind", folder, folder});
        arguments.insert(arguments.end(), {"/usr/bin/cat", file.string()});
        return testing_support::runProgram(bwrap, arguments, scratch);
    };
    const auto shared = inside({bottle().string(), music().string()}, dosdevices() / "y:/song.txt");
    EXPECT_EQ(shared.status, 0) << shared.errors;
    EXPECT_EQ(shared.output, "la");
    EXPECT_NE(inside({bottle().string()}, dosdevices() / "y:/song.txt").status, 0)
        << "a folder not shared with the sandbox is not reached";
    EXPECT_NE(
        inside({regular.string(), music().string()}, regular / "dosdevices/y:/song.txt").status, 0)
        << "a letter through the drives folder does not reach into a sandbox";
    // The control run: the preceding failure is due to the drives folder being absent, not to a
    // sandbox that is broken in some other way.
    EXPECT_EQ(inside({regular.string(), music().string(), drives().string()},
                     regular / "dosdevices/y:/song.txt")
                  .output,
              "la")
        << "the imitation is fair: with the drives folder shared, that letter reaches too";
}

TEST_F(BottleLetters, TheSandboxesNameTheFlatpaksThatCannotReadTheFolder)
{
    const fs::path system = home() / "system-flatpak";
    const fs::path user = home() / "user-flatpak";
    // Points both Flatpak installations at scratch folders, so that the apps and overrides of the
    // machine do not affect the result.
    const testing_support::ScopedVariable systemDir("FLATPAK_SYSTEM_DIR", system.string());
    const testing_support::ScopedVariable userDir("FLATPAK_USER_DIR", user.string());
    const fs::path metadata = fs::path("app") / BottlesApp / "current/active/metadata";
    // Grants the download folder and ~/Games; neither contains Music, so the bottle starts out
    // unable to read it.
    put(system / metadata, "[Application]\nname=com.usebottles.bottles\n\n"
                           "[Context]\nfilesystems=xdg-download;~/Games;\n");
    const fs::path other = home() / ".var/app/org.example.Wine/prefix";
    testing_support::makePrefix(other, testing_support::freshEntries());
    platform::wine::reconcileLetters({bottle(), other}, drives(), [] { return "Y"; });
    // Reads letters and permissions afresh on every call, since the steps below change the files
    // in between.
    const auto unreached = [&] {
        const auto letters = platform::wine::readPrefixLetters({bottle(), other}, drives());
        return platform::wine::FlatpakSandboxes(letters).unreached(
            platform::wine::letterStates(letters, 'Y'), music());
    };
    using Unreached = std::vector<platform::wine::UnreachedFlatpak>;

    EXPECT_EQ(unreached(), (Unreached{{BottlesApp, ""}, {"org.example.Wine", ""}}))
        << "a Flatpak without metadata may read nothing but its own folder";
    put(user / "overrides" / BottlesApp, "[Context]\nfilesystems=" + music().string() + ";\n");
    EXPECT_EQ(unreached(), (Unreached{{"org.example.Wine", ""}}));
    // A global override applies to both apps, and home includes Music, so nobody is left
    // unreached.
    put(user / "overrides/global", "[Context]\nfilesystems=home;\n");
    EXPECT_EQ(unreached(), Unreached{});
    put(user / metadata, "[Context]\nfilesystems=!home;\n");
    EXPECT_EQ(unreached(), Unreached{})
        << "the overrides lie over the user installation's metadata";
    fs::remove(user / "overrides/global");
    // A folder where an override file belongs cannot be read as one. Both apps are then listed,
    // with the problem naming the path, since what they may read is unknown.
    fs::create_directories(system / "overrides/global");
    const Unreached unreadable = unreached();
    ASSERT_EQ(unreadable.size(), 2u);
    EXPECT_NE(unreadable[0].problem.find("overrides/global"), std::string::npos)
        << unreadable[0].problem;

    fs::remove(system / "overrides/global");
    fs::remove(dosdevices() / "y:");
    // A link without the mark is the user's own entry.
    fs::create_symlink(music(), dosdevices() / "y:");
    EXPECT_EQ(unreached(), (Unreached{{"org.example.Wine", ""}}))
        << "a bottle whose own entry holds the letter is told of otherwise";
}
