/*
 * Reads Flatpak's metadata and override files and works out which Flatpaks cannot see a mapped
 * folder. The environment functions settle where those files and the host folders lie, and
 * readFlatpakFilesystems lays the files over each other in a fixed order. FlatpakSandboxes does
 * this reading in its constructor, once per app, and stores either the result or the reason it
 * failed. unreached() then answers for any mapping from that stored state, so one instance keeps
 * the view of the moment it was built.
 */
#include "platform/wine/FlatpakAccess.h"

#include "platform/Environment.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/wine/PrefixDiscovery.h"

#include <algorithm>
#include <optional>

namespace platform::wine {

namespace fs = std::filesystem;

namespace {

const char *const ContextGroup = "Context";
const char *const FilesystemsKey = "filesystems";

// A set variable wins even when home is unknown. With neither, the result is empty rather than a
// relative path like ".config", so callers must test for empty before appending to it.
fs::path folderOr(const char *variable, const fs::path &home, const char *fallback)
{
    const fs::path folder = xdgFolder(variable);
    if (!folder.empty() || home.empty())
        return folder;
    return home / fallback;
}

// Lays the [Context] filesystems of the key file `path` over `filesystems`;
// nothing when the file is missing. Returns whether the file was there.
bool addLayer(FlatpakFilesystems &filesystems, const fs::path &path)
{
    const std::optional<std::string> text = readRegularFile(path);
    if (!text)
        return false;
    // A file without the key adds nothing but still counts as there, which matters to the caller's
    // choice between two metadata files.
    if (const std::optional<std::string> value = keyFileValue(*text, ContextGroup, FilesystemsKey))
        filesystems.add(parseFilesystems(*value));
    return true;
}

} // namespace

FlatpakInstallations environmentInstallations()
{
    FlatpakInstallations installations;
    installations.system = xdgFolder("FLATPAK_SYSTEM_DIR");
    if (installations.system.empty())
        installations.system = "/var/lib/flatpak";
    installations.user = xdgFolder("FLATPAK_USER_DIR");
    if (installations.user.empty()) {
        const fs::path dataHome =
            folderOr("XDG_DATA_HOME", environmentSearch().home, ".local/share");
        // Appending to an empty path would give the relative "flatpak", so user stays empty and
        // readFlatpakFilesystems passes over that installation.
        if (!dataHome.empty())
            installations.user = dataHome / "flatpak";
    }
    return installations;
}

FlatpakFolders environmentFolders()
{
    FlatpakFolders folders;
    folders.home = environmentSearch().home;
    folders.configHome = folderOr("XDG_CONFIG_HOME", folders.home, ".config");
    folders.dataHome = folderOr("XDG_DATA_HOME", folders.home, ".local/share");
    folders.cacheHome = folderOr("XDG_CACHE_HOME", folders.home, ".cache");
    folders.runtime = xdgFolder("XDG_RUNTIME_DIR");
    if (!folders.configHome.empty())
        if (const std::optional<std::string> text =
                readRegularFile(folders.configHome / "user-dirs.dirs"))
            folders.userDirs = parseUserDirs(*text, folders.home);
    return folders;
}

FlatpakFilesystems readFlatpakFilesystems(std::string_view app,
                                          const FlatpakInstallations &installations)
{
    FlatpakFilesystems filesystems;
    const fs::path metadata = fs::path("app") / app / "current/active/metadata";
    // The system's metadata is read only when the user's is absent: the two are alternatives, not
    // layers.
    if (installations.user.empty() || !addLayer(filesystems, installations.user / metadata))
        addLayer(filesystems, installations.system / metadata);
    // Order decides here, because add() lets a later entry replace an earlier one of the same
    // name: with "host" in the system's overrides and "!host" in the user's, "host" ends up not
    // shared.
    for (const fs::path &installation : {installations.system, installations.user}) {
        if (installation.empty())
            continue;
        addLayer(filesystems, installation / "overrides/global");
        addLayer(filesystems, installation / "overrides" / app);
    }
    return filesystems;
}

FlatpakSandboxes::FlatpakSandboxes(const std::vector<PrefixLetters> &prefixes)
    : home_(environmentSearch().home)
{
    bool read = false;
    std::string foldersProblem;
    for (const PrefixLetters &prefix : prefixes) {
        const std::string app = flatpakAppOf(prefix.prefix, home_);
        // Several prefixes may belong to one app. The entry is created before anything is read, so
        // an app whose files fail is not tried again for its next prefix.
        if (app.empty() || sandboxes_.contains(app))
            continue;
        Sandbox &sandbox = sandboxes_[app];
        // The host folders are the same for every app, so they are read at the first Flatpak
        // found, and not at all when no prefix belongs to one. A failure is kept in foldersProblem
        // and becomes the problem of each app.
        if (!read) {
            read = true;
            try {
                folders_ = environmentFolders();
            } catch (const Error &error) {
                foldersProblem = error.what();
            }
        }
        try {
            if (!foldersProblem.empty())
                sandbox.problem = foldersProblem;
            else
                sandbox.filesystems = readFlatpakFilesystems(app, environmentInstallations());
        } catch (const Error &error) {
            sandbox.problem = error.what();
        }
    }
}

std::vector<UnreachedFlatpak> FlatpakSandboxes::unreached(const std::vector<PrefixLetter> &states,
                                                          const fs::path &folder) const
{
    std::vector<UnreachedFlatpak> apps;
    for (const PrefixLetter &entry : states) {
        if (entry.state != LetterState::There)
            continue;
        // The app must be derived with the same home_ as in the constructor, or the lookup in
        // sandboxes_ would miss.
        const std::string app = flatpakAppOf(entry.prefix, home_);
        const auto sandbox = sandboxes_.find(app);
        if (app.empty() || sandbox == sandboxes_.end() ||
            std::any_of(apps.begin(), apps.end(),
                        [&](const UnreachedFlatpak &seen) { return seen.app == app; }))
            continue;
        // The problem is tested first because filesystems is left empty after a failure, and would
        // otherwise read as a plain refusal. The folder is normalised since maySee compares paths
        // as text.
        if (!sandbox->second.problem.empty())
            apps.push_back({app, sandbox->second.problem});
        else if (!sandbox->second.filesystems.maySee(folder.lexically_normal(), app, folders_))
            apps.push_back({app, {}});
    }
    return apps;
}

} // namespace platform::wine
