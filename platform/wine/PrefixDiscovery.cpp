/*
 * Turns the stored option and the environment into a list of prefix folders, and tells from a path
 * alone which Flatpak holds it. configuredPrefixes parses the option and, unless it is off, hands
 * it with the search places to enabledPrefixes, which either searches through foundPrefixes or
 * expands the folders as written. Both ways add through addOnce, so that different spellings of
 * one absolute path become one entry. No state is kept between calls.
 */
#include "platform/wine/PrefixDiscovery.h"

#include "platform/Environment.h"
#include "platform/PlatformError.h"
#include "platform/profile/StoreOptions.h"

#include <algorithm>
#include <iterator>
#include <sys/stat.h>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

const char *const BottlesFolder = "bottles/bottles";
const char *const FlatpakAppsFolder = ".var/app";
const char *const FlatpakBottlesFolder = "com.usebottles.bottles/data/bottles/bottles";

bool holdsEntry(const fs::path &folder, const char *name)
{
    // lstat does not follow a link, so an entry that is a dangling link still counts.
    struct stat status;
    return lstat((folder / name).c_str(), &status) == 0;
}

// The visible folders of `parent`, links to folders included, in name order.
std::vector<fs::path> foldersIn(const fs::path &parent)
{
    std::vector<fs::path> folders;
    std::error_code error;
    // A parent that cannot be opened sets the error and gives an empty range, so a missing Bottles
    // folder simply adds nothing.
    for (const auto &entry : fs::directory_iterator(parent, error)) {
        std::error_code typeError;
        if (entry.path().filename().string().starts_with('.') || !entry.is_directory(typeError))
            continue;
        folders.push_back(entry.path());
    }
    // The order in which a directory is read is unspecified; sorting keeps the result the same
    // from one search to the next.
    std::sort(folders.begin(), folders.end());
    return folders;
}

fs::path expandedHome(const std::string &folder, const fs::path &home)
{
    if (home.empty())
        return folder;
    if (folder == "~")
        return home;
    // With home /home/u, "~/Games" becomes /home/u/Games, while "~other/Games" is no form of this
    // home and stays as written.
    if (folder.starts_with("~/"))
        return home / folder.substr(2);
    return folder;
}

void addOnce(std::vector<fs::path> &prefixes, fs::path prefix)
{
    if (prefix.is_absolute()) {
        prefix = prefix.lexically_normal();
        // Normalizing keeps a trailing slash: "/a/./b/" becomes "/a/b/", whose parent path "/a/b"
        // equals the entry of a folder written "/a/b". The root has no filename either and must
        // stay "/".
        if (!prefix.has_filename() && prefix != prefix.root_path())
            prefix = prefix.parent_path();
    }
    if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
        prefixes.push_back(std::move(prefix));
}

} // namespace

PrefixSearch environmentSearch()
{
    PrefixSearch search;
    try {
        search.home = homeFolder();
    } catch (const Error &) {
        // No home: the home-based places are not searched, which foundPrefixes
        // already does for an empty one.
    }
    search.dataHome = xdgFolder("XDG_DATA_HOME");
    search.winePrefix = environmentValue("WINEPREFIX");
    return search;
}

std::vector<fs::path> foundPrefixes(const PrefixSearch &search)
{
    std::vector<fs::path> prefixes;
    // A set WINEPREFIX replaces ~/.wine even when it then fails the test below: there is no
    // falling back.
    const fs::path defaultPrefix = !search.winePrefix.empty() ? fs::path(search.winePrefix)
                                   : !search.home.empty()     ? search.home / ".wine"
                                                              : fs::path();
    if (defaultPrefix.is_absolute() && holdsEntry(defaultPrefix, "dosdevices"))
        addOnce(prefixes, defaultPrefix);
    const fs::path dataHome = !search.dataHome.empty() ? search.dataHome
                              : !search.home.empty()   ? search.home / ".local/share"
                                                       : fs::path();
    if (!dataHome.empty())
        for (fs::path &bottle : foldersIn(dataHome / BottlesFolder))
            addOnce(prefixes, std::move(bottle));
    if (!search.home.empty())
        for (fs::path &bottle : foldersIn(search.home / FlatpakAppsFolder / FlatpakBottlesFolder))
            addOnce(prefixes, std::move(bottle));
    return prefixes;
}

std::vector<fs::path> enabledPrefixes(const WinePrefixesChoice &option, const PrefixSearch &search)
{
    if (option.automatic)
        return foundPrefixes(search);
    std::vector<fs::path> prefixes;
    for (const std::string &folder : option.folders)
        addOnce(prefixes, expandedHome(folder, search.home));
    return prefixes;
}

std::string flatpakAppOf(const fs::path &prefix, const fs::path &home)
{
    if (home.empty() || !prefix.is_absolute())
        return {};
    const fs::path inside =
        prefix.lexically_normal().lexically_relative((home / FlatpakAppsFolder).lexically_normal());
    auto part = inside.begin();
    // For /home/u/.var/app/org.x/data the relative path is "org.x/data" and the id "org.x". A
    // first part ".." means the prefix lies elsewhere, and "." that it is the apps folder itself.
    // The id's own folder, with or without a trailing slash, has nothing after the id and gives
    // none.
    if (part == inside.end() || part->empty() || *part == "." || *part == ".." ||
        std::next(part) == inside.end() || std::next(part)->empty())
        return {};
    return part->string();
}

std::vector<fs::path> configuredPrefixes()
{
    const WinePrefixesChoice choice = parseWinePrefixesOption(storeOption(WinePrefixesOption));
    return choice.enabled() ? enabledPrefixes(choice, environmentSearch())
                            : std::vector<fs::path>{};
}

} // namespace platform::wine
