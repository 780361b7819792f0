/*
 * Checks how Wine prefixes are found on disk and how the option's value turns into the list of
 * prefixes to use. The fixture lays out folders below a temporary home and passes them to
 * foundPrefixes as a PrefixSearch, so most tests do not depend on the real environment. For the
 * option, the text first goes through parseWinePrefixesOption and then, with the same kind of
 * search, through enabledPrefixes. One test sets the variables themselves and reads them back with
 * environmentSearch.
 */
#include "platform/wine/PrefixDiscovery.h"

#include "tests/support/PrefixFolders.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::wine::enabledPrefixes;
using platform::wine::foundPrefixes;
using platform::wine::parseWinePrefixesOption;
using platform::wine::PrefixSearch;

namespace {

class PrefixDiscovery : public ::testing::Test
{
protected:
    fs::path home() const { return environment_.root() / "home"; }
    fs::path bottles() const { return home() / ".local/share/bottles/bottles"; }
    fs::path flatpakBottles() const
    {
        return home() / ".var/app/com.usebottles.bottles/data/bottles/bottles";
    }
    // The parameters come in another order than the fields: PrefixSearch takes home, dataHome,
    // winePrefix. An empty dataHome makes the search fall back to .local/share below home.
    PrefixSearch search(const std::string &winePrefix = "", const fs::path &dataHome = {}) const
    {
        return {home(), dataHome, winePrefix};
    }

private:
    testing_support::TempEnvironment environment_;
};

} // namespace

TEST_F(PrefixDiscovery, FindsTheDefaultPrefixAndEveryBottle)
{
    testing_support::makePrefix(home() / ".wine", testing_support::freshEntries());
    testing_support::makePrefix(bottles() / "Games", {});
    // Office has no dosdevices and is still expected, unlike a default prefix. The hidden .tmp
    // folder and the plain file library.yml are not.
    fs::create_directories(bottles() / "Office");
    fs::create_directories(bottles() / ".tmp");
    testing_support::writeFile(bottles() / "library.yml", "");
    testing_support::makePrefix(flatpakBottles() / "Steam", {});
    // The order is part of the result: the default prefix, then the bottles of the data home, then
    // those of the Flatpak app.
    EXPECT_EQ(foundPrefixes(search()),
              (std::vector<fs::path>{home() / ".wine", bottles() / "Games", bottles() / "Office",
                                     flatpakBottles() / "Steam"}));
}

TEST_F(PrefixDiscovery, DefaultPrefixNeedsDosDevices)
{
    fs::create_directories(home() / ".wine" / "drive_c");
    EXPECT_EQ(foundPrefixes(search()), std::vector<fs::path>{});
}

TEST_F(PrefixDiscovery, WinePrefixReplacesTheDefault)
{
    testing_support::makePrefix(home() / ".wine", {});
    testing_support::makePrefix(home() / "other", {});
    // The value ends in a slash and the result does not, a difference fs::path equality would
    // notice. The existing .wine must not appear beside it.
    EXPECT_EQ(foundPrefixes(search((home() / "other/").string())),
              std::vector<fs::path>{home() / "other"});
    EXPECT_EQ(foundPrefixes(search("other")), std::vector<fs::path>{})
        << "a relative WINEPREFIX would move with the current folder";
}

TEST_F(PrefixDiscovery, BottlesFollowTheDataHome)
{
    const fs::path dataHome = home() / "data";
    testing_support::makePrefix(dataHome / "bottles/bottles/Games", {});
    // With a data home given, .local/share is not searched as well, so this bottle stays out of
    // the result.
    testing_support::makePrefix(bottles() / "Unused", {});
    EXPECT_EQ(foundPrefixes(search("", dataHome)),
              std::vector<fs::path>{dataHome / "bottles/bottles/Games"});
}

TEST_F(PrefixDiscovery, NothingWithoutHomeOrVariables)
{
    // Joined to an empty home, ".wine" would be a path relative to the current folder, so an empty
    // home must yield no candidates.
    EXPECT_EQ(foundPrefixes(PrefixSearch{}), std::vector<fs::path>{});
}

TEST_F(PrefixDiscovery, ListedFoldersComeAsWritten)
{
    struct Case
    {
        const char *name;
        std::string value;
        std::vector<fs::path> expected;
    };
    // Paths are made normal before duplicates are dropped, so /p, /p/ and /q/../p leave a single
    // /p. The tilde stands for home alone or before a slash; ~user/x is passed on as written.
    const Case cases[] = {
        {"off", "", {}},
        {"absolute, made normal", "/opt/games/./prefix/", {"/opt/games/prefix"}},
        {"home", "~;~/.wine", {home(), home() / ".wine"}},
        {"relative kept to be refused", "games;~user/x", {"games", "~user/x"}},
        {"each once", "/p;/p/;/q/../p", {"/p"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A list still needs the search, because its home replaces the tilde.
        EXPECT_EQ(enabledPrefixes(parseWinePrefixesOption(c.value), search()), c.expected);
    }
}

TEST_F(PrefixDiscovery, AutoSearches)
{
    testing_support::makePrefix(home() / ".wine", {});
    EXPECT_EQ(enabledPrefixes(parseWinePrefixesOption("auto"), search()),
              std::vector<fs::path>{home() / ".wine"});
}

TEST_F(PrefixDiscovery, EnvironmentSearchReadsTheVariables)
{
    // The variables must be set before environmentSearch runs, and the three objects keep their
    // names so that they live until the end of the test.
    testing_support::ScopedVariable homeVariable("HOME", home().string());
    testing_support::ScopedVariable dataVariable("XDG_DATA_HOME", "relative/data");
    testing_support::ScopedVariable prefixVariable("WINEPREFIX", "/opt/prefix");
    const PrefixSearch found = platform::wine::environmentSearch();
    EXPECT_EQ(found.home, home());
    EXPECT_EQ(found.dataHome, fs::path()) << "a relative XDG folder is ignored";
    EXPECT_EQ(found.winePrefix, "/opt/prefix");
}
