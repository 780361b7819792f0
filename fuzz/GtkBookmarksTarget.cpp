// The GTK bookmarks writer on any file and any places. Input: letters, a folder
// name and the file's text, separated by 0x01. Properties: every line that is
// not Sorvane's comes back byte for byte and in order, with its line end; the
// lines of Sorvane's are exactly the places, each once, each UTF-8 as GTK reads a
// line; writing the same places again changes nothing.
#include "fuzz/PlacesInput.h"
#include "fuzz/Property.h"
#include "platform/places/GtkBookmarks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using fuzzing::FuzzDrives;
using fuzzing::require;

namespace {

struct Lines
{
    std::vector<std::string> user; // each with its line end
    std::vector<std::string> ours; // without
};

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// The lines of a bookmarks file by a reading of its own: LF, CRLF and a lone CR
// end a line. A user's last line is compared without its end, which a new line
// after it may give it.
Lines linesOf(std::string_view text)
{
    Lines lines;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = text.size();
        const std::size_t length = end == text.size()                     ? 0
                                   : text.substr(end).starts_with("\r\n") ? 2
                                                                          : 1;
        const std::string_view line = text.substr(0, end);
        if (platform::sorvaneBookmarkLetter(line, FuzzDrives))
            lines.ours.emplace_back(line);
        else
            lines.user.emplace_back(text.substr(0, end + length));
        text.remove_prefix(end + length);
    }
    return lines;
}

std::string withoutEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

void fuzzing::checkPlaces(const PlacesInput &input)
{
    const auto &[places, text] = input;
    const std::string written = platform::gtkBookmarksWith(text, places, FuzzDrives);

    Lines before = linesOf(text);
    Lines after = linesOf(written);
    require(before.user.size() == after.user.size(), "a line of the user's was lost or added");
    for (std::size_t i = 0; i < before.user.size(); ++i) {
        const bool last = i + 1 == before.user.size();
        require(last ? withoutEnd(before.user[i]) == withoutEnd(after.user[i])
                     : before.user[i] == after.user[i],
                "a line of the user's changed");
    }
    require(after.ours.size() == places.size(), "Sorvane's lines are not the places");
    for (const platform::Place &place : places) {
        const std::string line = platform::fileUri(place.link) + " " + place.name;
        require(std::count(after.ours.begin(), after.ours.end(), line) == 1,
                "a place has not exactly one line");
        require(isUtf8(line), "a line of Sorvane's is not UTF-8");
    }
    require(platform::gtkBookmarksWith(written, places, FuzzDrives) == written,
            "writing the same places again changes the file");
}
