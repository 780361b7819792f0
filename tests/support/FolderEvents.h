#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// What the kernel saw happen to the entries of some folders (inotify), in any
// process, from the object's making on: how often a file was opened, and every
// change of an entry. A test counts reads and writes with it without a seam in
// the code it watches.
class FolderEvents
{
public:
    // Watches each of `folders`, which must exist.
    explicit FolderEvents(const std::vector<std::filesystem::path> &folders);
    ~FolderEvents();
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    // How many times `file` (in a watched folder) was opened so far.
    int opens(const std::filesystem::path &file);

    // The changes so far, one "<kind> <path>" each in order, kind "create",
    // "delete", "move-in", "move-out", "write" (closed after writing) or
    // "attributes"; opens and reads are not changes.
    std::vector<std::string> changes();

private:
    void collect();

    int fd_ = -1;
    std::map<int, std::filesystem::path> folders_;
    std::map<std::filesystem::path, int> opens_;
    std::vector<std::string> changes_;
};

} // namespace testing_support
