#pragma once

#include "platform/places/Place.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The letter of a line of the GTK bookmarks file that is Sorvane's, else nullopt.
// A line is Sorvane's when its URI, percent-escapes decoded, is the link of a
// letter in Sorvane's drives folder `drives` ("<drives>/Z:") and its label starts
// with that letter, a colon and a blank: the file has no room for any other mark,
// and GTK keeps both when it rewrites the file. A user's own bookmark of a folder
// named "Z:" elsewhere stays the user's.
std::optional<char> sorvaneBookmarkLetter(std::string_view line,
                                          const std::filesystem::path &drives);

// `text`, a GTK bookmarks file ("URI label" lines), with Sorvane's lines (those
// of `drives`) made exactly `places`: a line of a letter still placed is updated
// where it stands (only its first one kept), the others of Sorvane's are dropped,
// and the places without a line are appended in order. Lines end in LF, CRLF or
// a lone CR; each kept line keeps its own end, and a new one gets the end of the
// file's last line that has one (LF in a file without one). Every other line is kept byte
// for byte, and so is a missing final line end. Throws platform::Error when a
// line of Sorvane's would not read back as its place, as GTK reads a line (UTF-8,
// on one line); nothing is then to be written. Pure.
std::string gtkBookmarksWith(std::string_view text, const std::vector<Place> &places,
                             const std::filesystem::path &drives);

} // namespace platform
