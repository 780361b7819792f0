#pragma once

#include "platform/places/Place.h"
#include "platform/profile/FileReplace.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The KDE places ID that marks a bookmark of the places file as Sorvane's, with
// the letter after it: "org.sorvane.Sorvane/Z". KDE keeps a bookmark's ID as long
// as the bookmark lives, whatever the user renames or hides.
inline constexpr std::string_view SorvanePlaceIdPrefix = "org.sorvane.Sorvane/";

// `xml`, a KDE places file (XBEL), with Sorvane's bookmarks made exactly
// `places`: Sorvane's bookmarks are found wherever they are nested (in a folder,
// say); one of a letter still placed gets the place's target and name where it
// stands (only its first one kept), Sorvane's others are removed with the blank
// text before them, and the places without one are appended inside the root,
// each with a drive icon. Only those bookmarks' bytes change: every other byte
// (entity and character references, a byte-order mark, line ends, the text around
// the root) stays as it was. Throws platform::Error when `xml` is not a
// well-formed XBEL document in UTF-8, or when the result would not read as one;
// nothing is then to be written. Pure.
std::string kdePlacesWith(std::string_view xml, const std::vector<Place> &places);

// The changes to `xml` that make kdePlacesWith(xml, places) of it, in order as
// detail::FileEdit has them: what a places file of many bookmarks is written
// from without a copy of it whole. Throws as kdePlacesWith does. Pure.
std::vector<detail::Splice> kdePlacesSplices(std::string_view xml,
                                             const std::vector<Place> &places);

} // namespace platform
