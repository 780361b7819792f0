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

} // namespace platform
