#include "platform/places/Place.h"

#include "platform/AbsolutePath.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

bool isUriPlain(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

} // namespace

std::vector<Place> placesOf(const std::vector<DriveLink> &links)
{
    std::vector<Place> places;
    for (const DriveLink &link : links)
        places.push_back({link.letter, link.link, placeName(link.letter, link.target)});
    return places;
}

namespace {

// The part of `folder` a place's name shows: its last component, or the whole
// folder when it has none (the root).
std::string shownPart(const std::filesystem::path &folder)
{
    // A folder in its absolute, normal form, as a mapping's link names it, is
    // its own normal form: its last component follows its last separator.
    if (const std::string &text = folder.native(); isAbsolutePathForm(text))
        return text == "/" ? text : text.substr(text.rfind('/') + 1);
    std::filesystem::path last = folder.lexically_normal().filename();
    if (last.empty())
        last = folder.lexically_normal().parent_path().filename();
    return (last.empty() ? folder : last).string();
}

} // namespace

std::string placeName(char letter, const std::filesystem::path &folder)
{
    const std::string shown = shownAsUtf8(std::string(1, letter) + ": " + shownPart(folder));
    std::string name;
    for (std::size_t i = 0; i < shown.size();) {
        const std::size_t start = i;
        const char32_t c = *nextUtf8CodePoint(shown, i);
        if (c < 0x20 || c == 0x7f || c == 0xFFFE || c == 0xFFFF)
            name += '?';
        else
            name.append(shown, start, i - start);
    }
    return name;
}

std::string fileUri(const std::filesystem::path &path)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path.string()) {
        if (isUriPlain(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 0xf];
        }
    }
    return uri;
}

} // namespace platform
