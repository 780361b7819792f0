/*
 * Decides from text alone whether a Flatpak's sandbox shows a host folder. keyFileValue picks the
 * raw list out of a key file, parseFilesystems splits it into names marked shared or not, and
 * FlatpakFilesystems::add merges such lists, the later over the earlier. maySee then turns each
 * shared name into a host folder and checks whether the asked folder lies within it. Paths are
 * compared as strings and the disk is never consulted, so symbolic links are not resolved and
 * callers must pass normalised absolute folders.
 */
#include "platform/wine/FlatpakFilesystems.h"

#include "platform/Ascii.h"

#include <algorithm>
#include <array>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

// The folders of the root that "host" leaves out: the sandbox has its own.
constexpr std::array<std::string_view, 16> HostLeavesOut = {
    "lib", "lib32", "lib64", "bin", "sbin", "usr", "boot", "root",
    "tmp", "etc",   "app",   "run", "proc", "sys", "dev",  "var"};

// The folders under which Flatpak shares no path: the sandbox's own.
constexpr std::array<std::string_view, 10> NeverShared = {
    "/lib", "/lib32", "/lib64", "/bin", "/sbin", "/usr", "/etc", "/app", "/dev", "/proc"};

// How a name may end to say how it is shared; the sandbox may read it in each.
constexpr std::array<std::string_view, 3> Modes = {":ro", ":rw", ":create"};

// The xdg user folders by their filesystem name, with their user-dirs.dirs name.
struct UserDirName
{
    std::string_view filesystem;
    // The middle part of the variable's name, as parseUserDirs stores it for a key: "MUSIC" from
    // XDG_MUSIC_DIR.
    std::string_view userDirs;
};
constexpr std::array<UserDirName, 8> UserDirNames = {{{"xdg-desktop", "DESKTOP"},
                                                      {"xdg-documents", "DOCUMENTS"},
                                                      {"xdg-download", "DOWNLOAD"},
                                                      {"xdg-music", "MUSIC"},
                                                      {"xdg-pictures", "PICTURES"},
                                                      {"xdg-public-share", "PUBLICSHARE"},
                                                      {"xdg-templates", "TEMPLATES"},
                                                      {"xdg-videos", "VIDEOS"}}};

// Whether `folder` is `base` or lies within it; never for an empty base.
bool within(const fs::path &folder, fs::path base)
{
    // An empty base is how sharedFolder says that a name shares nothing, so it must match no
    // folder.
    if (base.empty() || !base.is_absolute())
        return false;
    base = base.lexically_normal();
    const std::string text = base.string();
    const std::string inside = folder.string();
    if (text == "/")
        return true;
    // Normalising keeps a trailing slash, so "/mnt/a/" is cut to "/mnt/a" to match the folder
    // "/mnt/a" itself.
    const std::string_view trimmed =
        std::string_view(text).substr(0, text.ends_with('/') ? text.size() - 1 : text.size());
    // The character after the base must be a slash: for base "/mnt/a", "/mnt/a/b" is within, while
    // "/mnt/ab" has a 'b' there and is not.
    return inside == trimmed || (inside.starts_with(trimmed) && inside.size() > trimmed.size() &&
                                 inside[trimmed.size()] == '/');
}

// The folder a name of the form "<base>" or "<base>/<subfolder>" stands for;
// nullopt when `name` is not of that form.
std::optional<fs::path> underBase(std::string_view name, std::string_view base,
                                  const fs::path &folder)
{
    if (name == base)
        return folder;
    // With base "xdg-music", the name "xdg-music/live" gives the folder followed by "live". An
    // empty folder is returned as it is, not as nullopt: the name was recognised but leads
    // nowhere, and the caller stops searching.
    if (name.starts_with(base) && name.size() > base.size() + 1 && name[base.size()] == '/')
        return folder.empty() ? folder : folder / name.substr(base.size() + 1);
    return std::nullopt;
}

// Tests the first component below the root against HostLeavesOut: "/home/u" has "home" and is
// shown, "/usr/share" has "usr" and is not. "/run/media" has to be let through first, because
// "run" is on that list.
bool hostShows(const fs::path &folder)
{
    if (within(folder, "/run/media"))
        return true;
    auto part = folder.begin();
    if (part == folder.end() || ++part == folder.end())
        return false; // the root itself is never shared whole
    const std::string top = part->string();
    return std::find(HostLeavesOut.begin(), HostLeavesOut.end(), top) == HostLeavesOut.end();
}

// The host folder that the filesystem name `name` shares; empty for one that
// shares none at its own path.
fs::path sharedFolder(std::string_view name, const FlatpakFolders &folders)
{
    if (name == "home" || name == "~")
        return folders.home;
    if (name.starts_with("~/"))
        return folders.home.empty() ? fs::path() : folders.home / name.substr(2);
    if (name.starts_with('/')) {
        // The name is normalised before the test so that "/mnt/../usr/share" is recognised as
        // lying under "/usr".
        for (std::string_view reserved : NeverShared)
            if (within(fs::path(name).lexically_normal(), fs::path(reserved)))
                return {};
        return fs::path(name);
    }
    const std::pair<std::string_view, const fs::path *> bases[] = {
        {"xdg-config", &folders.configHome},
        {"xdg-data", &folders.dataHome},
        {"xdg-cache", &folders.cacheHome},
        {"xdg-run", &folders.runtime}};
    for (const auto &[base, folder] : bases)
        if (const std::optional<fs::path> shared = underBase(name, base, *folder))
            return *shared;
    for (const UserDirName &dir : UserDirNames) {
        const auto found = folders.userDirs.find(std::string(dir.userDirs));
        // A user folder set to the home folder stands for a folder the user
        // turned off; Flatpak shares nothing for it.
        const fs::path userDir =
            found == folders.userDirs.end() ||
                    found->second.lexically_normal() == folders.home.lexically_normal()
                ? fs::path()
                : found->second;
        if (const std::optional<fs::path> shared = underBase(name, dir.filesystem, userDir))
            return *shared;
    }
    // A name that fits none of the forms above shares nothing; "host" is handled by maySee before
    // it gets here.
    return {};
}

// `item` with the key file's escapes undone.
std::string unescaped(std::string_view item)
{
    std::string text;
    for (std::size_t at = 0; at < item.size(); ++at) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (item[at] != '\\' || at + 1 == item.size()) {
            text += item[at];
            continue;
        }
        switch (const char next = item[++at]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        default:
            text += next;
        }
    }
    return text;
}

// Reduces an item to the bare name that add() uses as its key, so that "!~/Games" can cancel an
// earlier "~/Games/:ro". The mode has to come off before the slashes, which it would otherwise
// hide. The size check keeps a lone "/" from becoming empty.
FilesystemEntry entryOf(std::string_view item)
{
    FilesystemEntry entry;
    if (item.starts_with('!')) {
        entry.shared = false;
        item.remove_prefix(1);
    }
    for (const std::string_view mode : Modes)
        if (item.ends_with(mode)) {
            item.remove_suffix(mode.size());
            break;
        }
    while (item.size() > 1 && item.ends_with('/'))
        item.remove_suffix(1);
    entry.name = std::string(item);
    return entry;
}

} // namespace

// The last match wins, also when the group appears more than once. A missing key gives nullopt,
// whereas a key with nothing after its '=' gives an empty string.
std::optional<std::string> keyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key)
{
    std::optional<std::string> value;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; end is then the size of the text, and the clamp keeps
        // the removal within it.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trimmedBlanks(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other header ends the group. The test for ']' comes first, so a line of just "["
            // never reaches the length calculation.
            inGroup = line.back() == ']' && line.substr(1, line.size() - 2) == group;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inGroup && equals != std::string_view::npos &&
            trimmedBlanks(line.substr(0, equals)) == key)
            value = std::string(trimmedBlanks(line.substr(equals + 1)));
    }
    return value;
}

std::vector<FilesystemEntry> parseFilesystems(std::string_view value)
{
    std::vector<FilesystemEntry> entries;
    std::size_t start = 0;
    // The loop runs one step past the last character so that an item without a closing ';' is
    // still taken: "home;!host" yields "home" at 4 and "!host" at 10.
    for (std::size_t at = 0; at <= value.size(); ++at) {
        // An escaped character is skipped, so "\;" does not split an item. Escapes are undone only
        // after the cut, when a ';' can no longer be mistaken for a separator.
        if (at < value.size() && value[at] == '\\') {
            ++at;
            continue;
        }
        if (at < value.size() && value[at] != ';')
            continue;
        const std::string item = unescaped(value.substr(start, at - start));
        start = at + 1;
        if (!item.empty() && item != "!")
            entries.push_back(entryOf(item));
    }
    return entries;
}

// With home "/home/u", the line XDG_MUSIC_DIR="$HOME/Music" becomes "MUSIC" -> "/home/u/Music". A
// later line for the same folder replaces an earlier one.
std::map<std::string, fs::path> parseUserDirs(std::string_view text, const fs::path &home)
{
    std::map<std::string, fs::path> dirs;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmedBlanks(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = line.find('=');
        if (!line.starts_with("XDG_") || equals == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        // The length check rejects a single quote character, which would pass as both the opening
        // and the closing one.
        if (!name.ends_with("_DIR") || value.size() < 2 || value.front() != '"' ||
            value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        fs::path folder;
        // Only $HOME at the start is expanded. A value of another form, or one using $HOME while
        // home is unknown, leaves folder empty and the line is dropped.
        if (value == "$HOME" || value.starts_with("$HOME/"))
            folder =
                home.empty() ? fs::path() : fs::path(home.string() + std::string(value.substr(5)));
        else if (value.starts_with('/'))
            folder = value;
        if (!folder.empty())
            dirs[std::string(name.substr(4, name.size() - 8))] = folder.lexically_normal();
    }
    return dirs;
}

// Names that the new layer does not mention keep their earlier setting, so the order of the calls
// matters.
void FlatpakFilesystems::add(const std::vector<FilesystemEntry> &entries)
{
    for (const FilesystemEntry &entry : entries)
        names_[entry.name] = entry.shared;
}

bool FlatpakFilesystems::maySee(const fs::path &folder, std::string_view app,
                                const FlatpakFolders &folders) const
{
    // An app sees its own folder under .var/app without any entry naming it.
    if (!folders.home.empty() && within(folder, folders.home / ".var/app" / app))
        return true;
    for (const auto &[name, shared] : names_) {
        if (!shared)
            continue;
        // "host" stands for many top folders rather than one, so it has its own test instead of a
        // path from sharedFolder. One shared name that covers the folder is enough.
        if (name == "host" ? hostShows(folder) : within(folder, sharedFolder(name, folders)))
            return true;
    }
    return false;
}

} // namespace platform::wine
