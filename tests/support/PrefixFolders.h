#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// Wine prefixes made by hand in temporary folders, as Wine leaves them: a
// drive_c folder, a registry file and a dosdevices folder of links.
namespace testing_support {

// The entries of a dosdevices folder: name -> link target, or "(folder)" or
// "(file)" for what is not a link.
using Listing = std::map<std::string, std::string>;

// The entries Wine makes in a new prefix.
Listing freshEntries();

// Makes the prefix `prefix` with `entries` in its dosdevices folder.
void makePrefix(const std::filesystem::path &prefix, const Listing &entries);

// Makes the links of `entries` in the folder `dosdevices`.
void makeEntries(const std::filesystem::path &dosdevices, const Listing &entries);

// The entries of `dosdevices`; nullopt when it is not a folder of its own (missing,
// or a link).
std::optional<Listing> listing(const std::filesystem::path &dosdevices);

// Everything below `root`, links not followed, as relative path -> "link <target>",
// "folder" or "file <content>"; the entries directly in `left` are left out.
std::map<std::string, std::string> snapshot(const std::filesystem::path &root,
                                            const std::filesystem::path &left);

} // namespace testing_support
