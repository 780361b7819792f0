#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The store's switch for places: "Places=0" in its [Options] section turns them off.
inline constexpr std::string_view PlacesOption = "Places";

// Publishes the mappings that `drives` holds now as places in every destination
// (the GTK bookmarks file, the KDE places file), so that Sorvane's places there
// are exactly the live mappings; stale ones of an earlier login go. Does nothing
// when the store's [Options] hold Places=0. Never throws: a destination that
// cannot be read or written must not fail the mapping, so its reason goes to
// platform::report and the next destination is still served.
void publishPlaces(const std::filesystem::path &drives) noexcept;

} // namespace platform
