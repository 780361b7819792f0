// The KDE places writer on any file and any places. Input: letters, a folder
// name and the file's bytes, separated by 0x01. Properties: a file is refused
// only with platform::Error; an accepted one comes back with every bookmark of
// the user's byte for byte and in order, the same bytes before the root
// element, exactly one bookmark of Sorvane's per place, and output that the
// writer itself reads again as a well-formed XBEL file in UTF-8, to which writing
// the same places again changes nothing.
#include "fuzz/PlacesInput.h"
#include "fuzz/Property.h"
#include "platform/PlatformError.h"
#include "platform/places/KdePlaces.h"
#include "platform/places/XmlElements.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

using fuzzing::require;
using platform::detail::XmlElement;

namespace {

struct Bookmarks
{
    std::vector<std::string_view> user;
    std::vector<std::string_view> ours;
    std::string_view head; // the bytes before the root element
};

bool nestedInBookmark(const std::vector<XmlElement> &elements, const XmlElement &element)
{
    for (int parent = element.parent; parent >= 0; parent = elements[parent].parent) {
        if (elements[parent].name == "bookmark")
            return true;
    }
    return false;
}

// Whether a bookmark carries Sorvane's ID in KDE's metadata.
bool isOurs(std::string_view bookmark)
{
    pugi::xml_document document;
    document.load_buffer(bookmark.data(), bookmark.size(),
                         pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    for (const pugi::xml_node &metadata :
         document.first_child().child("info").children("metadata")) {
        if (std::string_view(metadata.attribute("owner").value()) != "http://www.kde.org")
            continue;
        const std::string_view id = metadata.child("ID").text().get();
        return id.size() == platform::SorvanePlaceIdPrefix.size() + 1 &&
               id.starts_with(platform::SorvanePlaceIdPrefix) && id.back() >= 'A' &&
               id.back() <= 'Z';
    }
    return false;
}

Bookmarks bookmarksOf(std::string_view xml)
{
    Bookmarks bookmarks;
    const std::vector<XmlElement> elements = platform::detail::xmlElements(xml);
    for (const XmlElement &element : elements) {
        if (element.parent < 0 && bookmarks.head.empty())
            bookmarks.head = xml.substr(0, element.start);
        if (element.name != "bookmark" || nestedInBookmark(elements, element))
            continue;
        const std::string_view text = xml.substr(element.start, element.end - element.start);
        (isOurs(text) ? bookmarks.ours : bookmarks.user).push_back(text);
    }
    return bookmarks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<fuzzing::PlacesInput> input = fuzzing::placesInput(data, size);
    if (!input)
        return 0;
    const auto &[places, text] = *input;
    std::string written;
    try {
        written = platform::kdePlacesWith(text, places);
    } catch (const platform::Error &) {
        return 0;
    }

    const Bookmarks before = bookmarksOf(text);
    const Bookmarks after = bookmarksOf(written);
    require(before.head == after.head, "the bytes before the root changed");
    require(before.user == after.user, "a bookmark of the user's changed");
    require(after.ours.size() == places.size(), "Sorvane's bookmarks are not the places");
    for (const platform::Place &place : places) {
        const std::string id = "<ID>" + std::string(platform::SorvanePlaceIdPrefix) + place.letter;
        require(std::count_if(after.ours.begin(), after.ours.end(),
                              [&](std::string_view ours) {
                                  return ours.find(id) != std::string_view::npos;
                              }) == 1,
                "a place has not exactly one bookmark");
    }
    std::string again;
    try {
        again = platform::kdePlacesWith(written, places);
    } catch (const platform::Error &) {
        require(false, "the written file is refused");
    }
    require(again == written, "writing the same places again changes the file");
    return 0;
}
