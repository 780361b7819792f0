/*
 * Makes Wine prefixes on disk and reads them back in comparable form. makePrefix lays out the
 * folders and leaves the dosdevices links to makeEntries; listing() and snapshot() turn what is
 * there into sorted maps, so a test can compare states with ==.
 */
#include "tests/support/PrefixFolders.h"

#include "tests/support/TempEnvironment.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace testing_support {

// The c: target is relative to dosdevices, so it leads to the drive_c beside that folder.
Listing freshEntries()
{
    return {{"c:", "../drive_c"}, {"z:", "/"}};
}

namespace {

// Wine's own folders are the user's alone to change, whatever the umask of the test.
const fs::perms FolderMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;

} // namespace

void makeEntries(const fs::path &dosdevices, const Listing &entries)
{
    fs::create_directories(dosdevices);
    fs::permissions(dosdevices, FolderMode);
    // The target need not exist, but a name already present makes create_symlink throw.
    for (const auto &[name, target] : entries)
        fs::create_symlink(target, dosdevices / name);
}

void makePrefix(const fs::path &prefix, const Listing &entries)
{
    fs::create_directories(prefix / "drive_c" / "windows");
    fs::permissions(prefix, FolderMode);
    writeFile(prefix / "system.reg", "WINE REGISTRY Version 2\n");
    makeEntries(prefix / "dosdevices", entries);
}

std::optional<Listing> listing(const fs::path &dosdevices)
{
    struct stat status;
    // lstat does not follow a link, so a dosdevices that is a link to a folder gives nullopt.
    if (lstat(dosdevices.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    Listing entries;
    for (const auto &entry : fs::directory_iterator(dosdevices)) {
        const std::string name = entry.path().filename().string();
        // The link test comes first because is_directory() follows links.
        entries[name] = entry.is_symlink()     ? fs::read_symlink(entry.path()).string()
                        : entry.is_directory() ? "(folder)"
                                               : "(file)";
    }
    return entries;
}

std::map<std::string, std::string> snapshot(const fs::path &root, const fs::path &left)
{
    std::map<std::string, std::string> paths;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        // Skips only direct children of `left`; the folder itself and anything deeper in it are
        // still listed. The comparison is by spelling, so `left` must be written as a path under
        // `root`.
        if (entry.path().parent_path() == left)
            continue;
        const std::string relative = entry.path().lexically_relative(root).string();
        paths[relative] = entry.is_symlink()     ? "link " + fs::read_symlink(entry.path()).string()
                          : entry.is_directory() ? "folder"
                                                 : "file " + readFile(entry.path());
    }
    return paths;
}

} // namespace testing_support
