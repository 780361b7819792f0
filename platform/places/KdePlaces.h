#pragma once

#include "platform/places/Place.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The KDE places ID that marks a bookmark of the places file as Sorvane's, with
// the letter after it: "org.sorvane.Sorvane/Z". KDE keeps a bookmark's ID as long
// as the bookmark lives, whatever the user renames or hides.
inline constexpr std::string_view SorvanePlaceIdPrefix = "org.sorvane.Sorvane/";

// `xml`, a KDE places file (XBEL), with Sorvane's bookmarks made exactly
// `places`: a bookmark of a letter still placed gets the place's target and
// name where it stands (only its first one kept), Sorvane's others are removed
// with the blank text before them, and the places without one are appended
// inside the root, each with a drive icon. Every other node, attribute and text
// is kept, and so are the bytes around the root. Throws platform::Error when
// `xml` is not a well-formed XBEL document; nothing is then changed. Pure.
std::string kdePlacesWith(std::string_view xml, const std::vector<Place> &places);

} // namespace platform
