#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A fresh temporary folder in /var/tmp with a Windows directory and a drives folder inside,
// named by SORVANE_WINDIR and SORVANE_DRIVES for as long as the object lives,
// and, in a second temporary folder beside it, the XDG configuration and data
// folders (XDG_CONFIG_HOME, XDG_DATA_HOME), so that the places of the mappings a
// test makes land there, apart from the tree a test examines, and never in the
// home folder of whoever runs the tests. The previous values of all four
// variables come back when it goes.
class TempEnvironment
{
public:
    TempEnvironment();
    ~TempEnvironment();
    TempEnvironment(const TempEnvironment &) = delete;
    TempEnvironment &operator=(const TempEnvironment &) = delete;

    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path windowsDirectory() const { return root_ / "windows"; }
    std::filesystem::path drivesFolder() const { return root_ / "drives"; }
    std::filesystem::path storePath() const { return windowsDirectory() / "SORVTAB.ini"; }
    std::filesystem::path configFolder() const { return home_ / "config"; }
    std::filesystem::path dataFolder() const { return home_ / "data"; }
    std::filesystem::path gtkBookmarksPath() const { return configFolder() / "gtk-3.0/bookmarks"; }
    std::filesystem::path kdePlacesPath() const { return dataFolder() / "user-places.xbel"; }

    // Writes `text` to the store, creating the Windows directory.
    void writeStore(const std::string &text) const;
    // Writes `text` to the store as the programs' own writers do: into a file
    // beside it that is then renamed over it, so that a program reading the
    // store meanwhile reads the old store or the new one, never a part.
    void replaceStore(const std::string &text) const;
    // The store's bytes; the empty string when it does not exist.
    std::string readStore() const;

private:
    std::filesystem::path root_;
    std::filesystem::path home_;
    struct SavedVariable
    {
        const char *name;
        bool had;
        std::string value;
    };
    std::vector<SavedVariable> saved_;
};

// The whole content of a file; the empty string when it cannot be read.
std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &text);

} // namespace testing_support
