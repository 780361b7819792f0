#include "platform/places/GtkBookmarks.h"

#include <algorithm>

namespace platform {

namespace {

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

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

std::optional<char> sorvaneBookmarkLetter(std::string_view line)
{
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const std::string_view uri = line.substr(0, blank);
    const std::string_view label = line.substr(blank + 1);
    const std::size_t slash = uri.rfind('/');
    if (!uri.starts_with("file://") || slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view last = uri.substr(slash + 1);
    const char letter = last.empty() ? 0 : last[0];
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    const std::string_view colon = last.substr(1);
    if (colon != ":" && colon != "%3A" && colon != "%3a")
        return std::nullopt;
    if (label.size() < 3 || label[0] != letter || label[1] != ':' || label[2] != ' ')
        return std::nullopt;
    return letter;
}

std::string gtkBookmarksWith(std::string_view text, const std::vector<Place> &places)
{
    const bool finalNewline = text.empty() || text.ends_with('\n');
    std::vector<std::string> lines;
    std::vector<char> kept;
    for (const std::string_view line : splitLines(text)) {
        const std::optional<char> letter = sorvaneBookmarkLetter(line);
        if (!letter) {
            lines.emplace_back(line);
            continue;
        }
        const Place *place = placeOf(places, *letter);
        if (!place || std::find(kept.begin(), kept.end(), *letter) != kept.end())
            continue;
        kept.push_back(*letter);
        lines.push_back(bookmarkLine(*place));
    }
    for (const Place &place : places) {
        if (std::find(kept.begin(), kept.end(), place.letter) == kept.end())
            lines.push_back(bookmarkLine(place));
    }
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += lines[i];
    }
    if (finalNewline && !lines.empty())
        result += '\n';
    return result;
}

} // namespace platform
