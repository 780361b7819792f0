#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A mapping as the drives folder holds it: the symbolic link "Z:" and where it leads.
struct DriveLink
{
    char letter = 0; // 'A' to 'Z'
    std::filesystem::path link;
    std::filesystem::path target;
    bool operator==(const DriveLink &) const = default;
};

// The name of a drive's link in the drives folder: the upper-case letter and a colon.
std::string driveLinkName(char letter);

// Whether `name` is the name of a drive's link: one upper-case ASCII letter and a colon.
bool isDriveLinkName(std::string_view name);

// The mappings in `drives`, sorted by letter: every symbolic link named like a
// drive; anything else there is not a mapping. Empty when the folder does not
// exist. Throws platform::Error when it exists but cannot be read.
std::vector<DriveLink> driveLinks(const std::filesystem::path &drives);

// The letters of the mappings in `drives`, in order, as driveLinks finds them,
// from one listing of the folder: no link is read. Throws as driveLinks does.
std::string driveLetters(const std::filesystem::path &drives);

} // namespace platform
