#pragma once

#include "platform/wine/FlatpakFilesystems.h"
#include "platform/wine/WineLetters.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the Flatpaks of the enabled prefixes may read, from their metadata and
// overrides files on this machine.
namespace platform::wine {

// Where Flatpak keeps its two installations, as Flatpak finds them: the
// system's ($FLATPAK_SYSTEM_DIR, else /var/lib/flatpak) and the user's
// ($FLATPAK_USER_DIR, else <data home>/flatpak).
struct FlatpakInstallations
{
    std::filesystem::path system;
    std::filesystem::path user;
};

// The installations and the host folders of this process's environment; the
// user folders from <config home>/user-dirs.dirs. Throws platform::Error when
// that file is there and cannot be read.
FlatpakInstallations environmentInstallations();
FlatpakFolders environmentFolders();

// What the Flatpak `app` may read: its metadata's [Context] filesystems (the
// user installation's app/<app>/current/active/metadata when there is one, else
// the system's), then the [Context] filesystems of the overrides, each over the
// one before: the system's overrides/global and overrides/<app>, then the
// user's. A file that is missing adds nothing. Throws platform::Error (kind
// FileNotReadable) when one is there and cannot be read.
FlatpakFilesystems readFlatpakFilesystems(std::string_view app,
                                          const FlatpakInstallations &installations);

// A Flatpak that does not reach a mapping: its sandbox may not read the folder,
// or what it may read is unknown.
struct UnreachedFlatpak
{
    std::string app;
    std::string problem; // why its files could not be read; empty when it may not read
    // Whether it is known not to reach the mapping.
    bool mayNotRead() const { return problem.empty(); }
    bool operator==(const UnreachedFlatpak &) const = default;
};

// The Flatpaks of one refresh's prefixes, each with what it may read, read once.
class FlatpakSandboxes
{
public:
    // Reads the files of each Flatpak that holds one of `prefixes` (flatpakAppOf,
    // with this process's home folder), once. Never throws: a Flatpak whose
    // files cannot be read keeps the reason.
    explicit FlatpakSandboxes(const std::vector<PrefixLetters> &prefixes);

    // For a mapping of `folder` whose letter stands in the prefixes as `states`
    // (letterStates) say: each Flatpak, once and in the prefixes' order, that has
    // the letter There in one of its prefixes and may not read the folder, or
    // whose files could not be read.
    std::vector<UnreachedFlatpak> unreached(const std::vector<PrefixLetter> &states,
                                            const std::filesystem::path &folder) const;

private:
    struct Sandbox
    {
        FlatpakFilesystems filesystems;
        std::string problem;
    };
    std::filesystem::path home_;
    FlatpakFolders folders_;
    std::map<std::string, Sandbox> sandboxes_;
};

} // namespace platform::wine
