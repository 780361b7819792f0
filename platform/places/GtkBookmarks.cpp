#include "platform/places/GtkBookmarks.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace platform {

namespace {

struct Line
{
    std::string text;
    std::string end; // "\n", "\r\n", "\r", or nothing for a last line without one
};

std::string bookmarkLine(const Place &place)
{
    return fileUri(place.link) + " " + place.name;
}

const Place *placeOf(const std::vector<Place> &places, char letter)
{
    const auto found = std::find_if(places.begin(), places.end(), [letter](const Place &place) {
        return place.letter == letter;
    });
    return found == places.end() ? nullptr : &*found;
}

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text), {}});
            break;
        }
        const std::size_t length = text.substr(end).starts_with("\r\n") ? 2 : 1;
        lines.push_back({std::string(text.substr(0, end)), std::string(text.substr(end, length))});
        text.remove_prefix(end + length);
    }
    return lines;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The path a "file://" URI names, percent-escapes decoded; nullopt for another
// URI or a broken escape.
std::optional<std::string> uriPath(std::string_view uri)
{
    constexpr std::string_view Scheme = "file://";
    if (!uri.starts_with(Scheme))
        return std::nullopt;
    uri.remove_prefix(Scheme.size());
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        const int high = i + 2 < uri.size() ? hexValue(uri[i + 1]) : -1;
        const int low = high < 0 ? -1 : hexValue(uri[i + 2]);
        if (low < 0)
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

// A line of Sorvane's must come back from the file as the place it was written
// for: GTK skips a line that is not UTF-8, and a line end inside it would split it.
void checkReadsBack(const std::string &line, const Place &place,
                    const std::filesystem::path &drives)
{
    if (const std::optional<std::size_t> bad = firstNonUtf8Byte(line))
        throw Error("the bookmark of " + std::string(1, place.letter) +
                    ": would not be UTF-8 at byte " + std::to_string(*bad));
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        sorvaneBookmarkLetter(line, drives) != place.letter)
        throw Error("the bookmark of " + std::string(1, place.letter) +
                    ": would not read back as Sorvane's");
}

} // namespace

std::optional<char> sorvaneBookmarkLetter(std::string_view line,
                                          const std::filesystem::path &drives)
{
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::string> path = uriPath(line.substr(0, blank));
    const std::string_view label = line.substr(blank + 1);
    const std::string folder = drives.string() + "/";
    if (!path || path->size() != folder.size() + 2 || !path->starts_with(folder) ||
        path->back() != ':')
        return std::nullopt;
    const char letter = (*path)[folder.size()];
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    if (label.size() < 3 || label[0] != letter || label[1] != ':' || label[2] != ' ')
        return std::nullopt;
    return letter;
}

std::string gtkBookmarksWith(std::string_view text, const std::vector<Place> &places,
                             const std::filesystem::path &drives)
{
    const std::vector<Line> read = splitLines(text);
    const bool finalEnd = read.empty() || !read.back().end.empty();
    // A new line ends as the last line that has an end does.
    std::string style = "\n";
    for (auto line = read.rbegin(); line != read.rend(); ++line) {
        if (!line->end.empty()) {
            style = line->end;
            break;
        }
    }
    std::vector<Line> lines;
    std::vector<char> kept;
    const auto place = [&](const Place &placed, std::string end) {
        const std::string line = bookmarkLine(placed);
        checkReadsBack(line, placed, drives);
        lines.push_back({line, std::move(end)});
    };
    for (const Line &line : read) {
        const std::optional<char> letter = sorvaneBookmarkLetter(line.text, drives);
        if (!letter) {
            lines.push_back(line);
            continue;
        }
        const Place *placed = placeOf(places, *letter);
        if (!placed || std::find(kept.begin(), kept.end(), *letter) != kept.end())
            continue;
        kept.push_back(*letter);
        place(*placed, line.end.empty() ? style : line.end);
    }
    for (const Place &placed : places) {
        if (std::find(kept.begin(), kept.end(), placed.letter) == kept.end())
            place(placed, style);
    }
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result += lines[i].text;
        const bool last = i + 1 == lines.size();
        if (!last || finalEnd)
            result += lines[i].end.empty() ? style : lines[i].end;
    }
    return result;
}

} // namespace platform
