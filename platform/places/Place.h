#pragma once

#include "platform/DriveLinks.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A live mapping as file managers and file dialogs show it in their sidebar.
struct Place
{
    char letter = 0;            // 'A' to 'Z'
    std::filesystem::path link; // the drive's link in the drives folder: where the place leads
    std::string name; // the letter and the folder's last component: "Z: 作業 フォルダ"
    bool operator==(const Place &) const = default;
};

// The place of each mapping, in the order given.
std::vector<Place> placesOf(const std::vector<DriveLink> &links);

// The name of the place of `letter` mapped to `folder`: "Z: " and the folder's
// last component, or the whole folder when it has none (the root). Always UTF-8,
// as the places files' readers require: a byte that is not becomes U+FFFD, as
// the manager's window shows the folder. Control characters and the two
// characters XML cannot hold (U+FFFE, U+FFFF) become '?', since the places files
// keep a name on one line and in XML.
std::string placeName(char letter, const std::filesystem::path &folder);

// The "file://" URI of `path`: every byte but unreserved characters, '/' and ':'
// percent-encoded, as GLib writes it.
std::string fileUri(const std::filesystem::path &path);

} // namespace platform
