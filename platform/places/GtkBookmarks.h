#pragma once

#include "platform/places/Place.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The letter of a line of the GTK bookmarks file that is Sorvane's, else nullopt.
// A line is Sorvane's when its URI leads to a drive link ("…/Z:", the colon plain
// or percent-encoded) and its label starts with that letter, a colon and a blank:
// the file has no room for any other mark, and GTK keeps both when it rewrites
// the file.
std::optional<char> sorvaneBookmarkLetter(std::string_view line);

// `text`, a GTK bookmarks file ("URI label" lines), with Sorvane's lines made
// exactly `places`: a line of a letter still placed is updated where it stands
// (only its first one kept), the others of Sorvane's are dropped, and the places
// without a line are appended in order. Every other line is kept byte for byte,
// and so is a missing final newline. Pure.
std::string gtkBookmarksWith(std::string_view text, const std::vector<Place> &places);

} // namespace platform
