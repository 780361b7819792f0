#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The store's switch for places: "Places=0" in its [Options] section turns them off.
inline constexpr std::string_view PlacesOption = "Places";

// Publishes the mappings that `drives` holds now as places in every destination
// turned on (the GTK bookmarks file and the KDE places file unless the store's
// [Options] hold Places=0; the Wine prefixes that its WinePrefixes enables), so
// that Sorvane's places there are exactly the live mappings; stale ones of an
// earlier login go. Never throws: a destination that
// cannot be read or written must not fail the mapping, so its reason goes to
// platform::report and the next destination is still served.
void publishPlaces(const std::filesystem::path &drives) noexcept;

// Removes every place and Wine letter of Sorvane's for `drives`, by the rules
// that mark them as Sorvane's, and nothing else: from the GTK bookmarks and the
// KDE places whatever the Places option says now, and from every Wine prefix
// that WinePrefixes enables or that a search finds, since the option may have
// been switched off after the letters were made. Creates no file that is missing.
// Never throws: each destination that cannot be served is reported
// (platform::report) and the next one is still served. Returns true when every
// destination was served, false when one was reported.
bool unpublishPlaces(const std::filesystem::path &drives) noexcept;

} // namespace platform
