#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What of the host's files a Flatpak's sandbox sees, worked out from the
// "filesystems" lists of its metadata and overrides as Flatpak reads them. Pure:
// the files are read by FlatpakAccess.
namespace platform::wine {

// The host folders that Flatpak's filesystem names stand for.
struct FlatpakFolders
{
    std::filesystem::path home;
    std::filesystem::path configHome; // the host's XDG base folders: xdg-config, ...
    std::filesystem::path dataHome;
    std::filesystem::path cacheHome;
    std::filesystem::path runtime; // xdg-run: $XDG_RUNTIME_DIR; empty when unset
    // The user's folders of user-dirs.dirs by name: "MUSIC" for xdg-music, ...
    std::map<std::string, std::filesystem::path> userDirs;
};

// The value of `key` in `group` of the key file `text` (the format of Flatpak's
// metadata and of desktop entries: "[Group]", "key=value", '#' comments, names
// case-sensitive, blanks around the '=' dropped), escapes kept; the last one
// given when there are several; nullopt when it is not there.
std::optional<std::string> keyFileValue(std::string_view text, std::string_view group,
                                        std::string_view key);

// One item of a "filesystems" list: the name ("home", "xdg-music/Albums",
// "~/Games", "/mnt/data"), without its mode (":ro", ":rw", ":create") and
// without a trailing '/'; not shared when written with a leading '!'.
struct FilesystemEntry
{
    std::string name;
    bool shared = true;
    bool operator==(const FilesystemEntry &) const = default;
};

// The items of a "filesystems" value as the key file holds it: separated by
// ';', the key file's escapes ("\;", "\s", "\\", ...) undone, empty ones left out.
std::vector<FilesystemEntry> parseFilesystems(std::string_view value);

// The user's folders in the user-dirs.dirs text `text`, by name ("MUSIC" of
// XDG_MUSIC_DIR="$HOME/Music"): a value is "$HOME" followed by the rest of the
// path, or an absolute path; anything else is left out.
std::map<std::string, std::filesystem::path> parseUserDirs(std::string_view text,
                                                           const std::filesystem::path &home);

// What one Flatpak may read: every filesystem name its layers give, shared or
// not, each later layer's word on a name replacing the earlier one's, as
// Flatpak merges its metadata and the overrides.
class FlatpakFilesystems
{
public:
    // Lays `entries` over what is there, in their order.
    void add(const std::vector<FilesystemEntry> &entries);

    // Whether the sandbox of the Flatpak `app` sees the host's folder `folder`
    // (absolute, lexically normal) at that same path, so that a link to it
    // leads there inside: it lies in the app's own folder <home>/.var/app/<app>,
    // or within a shared name ("host" without the folders Flatpak keeps for
    // itself, "home", "xdg-*" and their subfolders, "~/...", absolute paths).
    // An xdg user folder set to the home folder itself gives nothing, as in
    // Flatpak; "host-os" and "host-etc" show the host under /run/host, not at
    // its own path, and give nothing here either.
    bool maySee(const std::filesystem::path &folder, std::string_view app,
                const FlatpakFolders &folders) const;

private:
    std::map<std::string, bool> names_;
};

} // namespace platform::wine
