#include "platform/places/GtkBookmarks.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// One line of the file, as views into its text.
struct Line
{
    std::string_view text;
    std::string_view end; // "\n", "\r\n", "\r", or nothing for a last line without one
};

// The line at the front of `text`, which is not empty, taken off it.
Line takeLine(std::string_view &text)
{
    // Two memchr calls a line, where a search for either end would test each byte.
    const auto *newline = static_cast<const char *>(std::memchr(text.data(), '\n', text.size()));
    const std::size_t upTo = newline ? std::size_t(newline - text.data()) : text.size();
    const auto *cr = static_cast<const char *>(std::memchr(text.data(), '\r', upTo));
    const std::size_t end = cr ? std::size_t(cr - text.data()) : upTo;
    std::size_t length = end == text.size() ? 0 : 1;
    if (cr && end + 1 < text.size() && text[end + 1] == '\n')
        length = 2;
    const Line line{text.substr(0, end), text.substr(end, length)};
    text.remove_prefix(end + length);
    return line;
}

// The end of the last line of `text` that has one; LF when none has.
std::string_view lastLineEnd(std::string_view text)
{
    const std::size_t last = text.find_last_of("\r\n");
    if (last == std::string_view::npos)
        return "\n";
    if (text[last] == '\r')
        return "\r";
    return last > 0 && text[last - 1] == '\r' ? "\r\n" : "\n";
}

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

// sorvaneBookmarkLetter with the drives folder given as "<drives>/", made once
// for all the lines of a file.
std::optional<char> sorvaneLetter(std::string_view line, std::string_view folder)
{
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    // The label first: it turns nearly every line of the user's away before
    // its URI is decoded.
    const std::string_view label = line.substr(blank + 1);
    if (label.size() < 3 || label[0] < 'A' || label[0] > 'Z' || label[1] != ':' || label[2] != ' ')
        return std::nullopt;
    const std::optional<std::string> path = uriPath(line.substr(0, blank));
    if (!path || path->size() != folder.size() + 2 || !path->starts_with(folder) ||
        path->back() != ':')
        return std::nullopt;
    const char letter = (*path)[folder.size()];
    return letter == label[0] ? std::optional<char>(letter) : std::nullopt;
}

// A line of Sorvane's must come back from the file as the place it was written
// for: GTK skips a line that is not UTF-8, and a line end inside it would split it.
void checkReadsBack(const std::string &line, const Place &place, std::string_view folder)
{
    if (const std::optional<std::size_t> bad = firstNonUtf8Byte(line))
        throw Error("the bookmark of " + std::string(1, place.letter) +
                    ": would not be UTF-8 at byte " + std::to_string(*bad));
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        sorvaneLetter(line, folder) != place.letter)
        throw Error("the bookmark of " + std::string(1, place.letter) +
                    ": would not read back as Sorvane's");
}

} // namespace

std::optional<char> sorvaneBookmarkLetter(std::string_view line,
                                          const std::filesystem::path &drives)
{
    return sorvaneLetter(line, drives.string() + "/");
}

std::string gtkBookmarksWith(std::string_view text, const std::vector<Place> &places,
                             const std::filesystem::path &drives)
{
    const std::string folder = drives.string() + "/";
    // A new line ends as the last line that has an end does.
    const std::string_view style = lastLineEnd(text);
    const bool finalEnd = text.empty() || text.back() == '\n' || text.back() == '\r';
    std::string result;
    result.reserve(text.size() + places.size() * 128);
    // Each line's end is written when the next line comes: the last one gets
    // its end only when the file's last line had one, or when it is empty,
    // since an empty line is nothing but its end.
    std::string_view pending;
    bool any = false;
    bool lastEmpty = false;
    const auto add = [&](std::string_view line, std::string_view end) {
        if (any)
            result += pending;
        result += line;
        pending = end.empty() ? style : end;
        any = true;
        lastEmpty = line.empty();
    };
    std::vector<char> kept;
    const auto place = [&](const Place &placed, std::string_view end) {
        const std::string line = bookmarkLine(placed);
        checkReadsBack(line, placed, folder);
        add(line, end);
    };
    for (std::string_view rest = text; !rest.empty();) {
        const Line line = takeLine(rest);
        const std::optional<char> letter = sorvaneLetter(line.text, folder);
        if (!letter) {
            add(line.text, line.end);
            continue;
        }
        const Place *placed = placeOf(places, *letter);
        if (!placed || std::find(kept.begin(), kept.end(), *letter) != kept.end())
            continue;
        kept.push_back(*letter);
        place(*placed, line.end);
    }
    for (const Place &placed : places) {
        if (std::find(kept.begin(), kept.end(), placed.letter) == kept.end())
            place(placed, style);
    }
    if (any && (finalEnd || lastEmpty))
        result += pending;
    return result;
}

} // namespace platform
