#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What one restore of ten set slots works on, below a work folder of the run:
// the drives folder, the ten slots' folders, a home with the places files and
// the Wine prefixes, and one store per case. Every run starts from the same
// files: the links it made are removed and the places files written anew first.
namespace bench {

// One way of restoring: a store, and the places and prefixes it publishes to.
struct RestoreCase
{
    std::string name;               // how the rows call it
    std::filesystem::path windir;   // the Windows directory of its store
    std::optional<std::string> gtk; // the GTK bookmarks file before a run; none: places off
    std::optional<std::string> kde; // the KDE places file before a run; none: no such file
    std::vector<std::filesystem::path> prefixes; // the Wine prefixes its store enables
};

class RestoreScene
{
public:
    // Lays out the drives folder, the slots' folders, the home (made this
    // process's, see useHomeBelow) and `prefixCount` Wine prefixes below
    // `root`, and points SORVANE_DRIVES at the drives folder.
    RestoreScene(const std::filesystem::path &root, int prefixCount);

    const std::filesystem::path &drives() const { return drives_; }
    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path gtkFile() const;
    std::filesystem::path kdeFile() const;

    // The ten slots' store, with `options` as its [Options] lines ("" for none).
    std::string tenSlots(const std::string &options) const;
    // The first `count` prefixes, as the store's WinePrefixes value lists them.
    std::vector<std::filesystem::path> prefixes(int count) const;

    // Writes `store` as the store of a new case called `name`.
    RestoreCase addCase(const std::string &name, const std::string &store) const;

    // Makes the files as `which` expects them before a run, flushed, and
    // points SORVANE_WINDIR at its store.
    void reset(const RestoreCase &which) const;

    // Throws std::runtime_error, naming `program`, when the run left anything
    // of `which` undone: a link, a places file unchanged, a prefix's letter.
    void check(const RestoreCase &which, const std::string &program) const;

private:
    std::filesystem::path root_;
    std::filesystem::path drives_;
    std::vector<std::filesystem::path> prefixes_;
};

// A GTK bookmarks file of `lines` bookmarks of the user's own.
std::string gtkBookmarksText(int lines, const std::filesystem::path &root);

// A KDE places file (XBEL) of `bookmarks` bookmarks of the user's own, short
// ones (below /srv), so that 50,000 stay within what the places accept.
std::string kdePlacesText(int bookmarks);

} // namespace bench
