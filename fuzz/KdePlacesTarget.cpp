// The KDE places writer on any file and any places. Input: letters, a folder
// name and the file's bytes, separated by 0x01. Properties: the file's reader
// takes no file that pugixml refuses as a well-formed XBEL document in UTF-8,
// and where both take it they see the same elements and the same bookmarks;
// so too on every file one byte away from the input. A file is refused only
// with platform::Error; an accepted one comes back with every bookmark of the
// user's byte for byte and in order, the same bytes before the root element,
// exactly one bookmark of Sorvane's per place, and output that the writer
// itself reads again, to which writing the same places again changes nothing.
#include "fuzz/PlacesInput.h"
#include "fuzz/Property.h"
#include "platform/PlatformError.h"
#include "platform/Utf8.h"
#include "platform/places/KdePlaces.h"
#include "platform/places/XmlOutline.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

using fuzzing::require;
using platform::detail::XmlElement;
using platform::detail::XmlOutline;

namespace {

constexpr unsigned PugiOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_eol;

// What pugixml finds in a file it takes as an XBEL document: how many elements,
// and where the names of the bookmarks inside no other bookmark start.
struct PugiReading
{
    std::size_t elements = 0;
    std::vector<std::size_t> bookmarks;
};

bool holdsXmlCharacters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = platform::nextUtf8CodePoint(text, i);
        if (!c || (*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xFFFE ||
            *c == 0xFFFF)
            return false;
    }
    return true;
}

bool isBlank(const pugi::xml_node &node)
{
    return std::string_view(node.value()).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// pugixml's reading of `xml`; nullopt where it refuses the bytes as XML, or
// finds no lone "xbel" root with only blank text beside it.
std::optional<PugiReading> pugixmlReading(std::string_view xml)
{
    if (!holdsXmlCharacters(xml))
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), PugiOptions, pugi::encoding_utf8))
        return std::nullopt;
    pugi::xml_node root;
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_element && root)
            return std::nullopt;
        if (node.type() == pugi::node_element)
            root = node;
        if (node.type() == pugi::node_pcdata && !isBlank(node))
            return std::nullopt;
    }
    if (!root || std::string_view(root.name()) != "xbel")
        return std::nullopt;
    PugiReading reading;
    const auto isBookmark = [](const pugi::xml_node &node) {
        return node.type() == pugi::node_element && std::string_view(node.name()) == "bookmark";
    };
    std::size_t openBookmarks = 0;
    for (pugi::xml_node node = root;;) {
        if (node.type() == pugi::node_element)
            ++reading.elements;
        if (isBookmark(node) && openBookmarks == 0)
            reading.bookmarks.push_back(std::size_t(node.offset_debug()));
        if (const pugi::xml_node child = node.first_child()) {
            openBookmarks += isBookmark(node);
            node = child;
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            openBookmarks -= isBookmark(node);
        }
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return reading;
}

// The reader's outline of an XBEL file, and where the names of the bookmarks
// inside no other bookmark start.
struct Reading
{
    XmlOutline outline;
    std::vector<std::size_t> bookmarks;
};

bool everyBookmark(const XmlElement &)
{
    return true;
}

// Read in parts from `starts`, else in one pass.
std::optional<Reading> readingOf(std::string_view xml, const std::vector<std::size_t> &starts = {})
{
    try {
        Reading reading;
        reading.outline = platform::detail::xmlOutlineInParts(xml, "a fuzzed file", "bookmark",
                                                              everyBookmark, starts);
        for (const XmlElement &bookmark : reading.outline.chosen)
            reading.bookmarks.push_back(bookmark.start + 1);
        if (reading.outline.root.name == "xbel")
            return reading;
    } catch (const platform::Error &) {
    }
    return std::nullopt;
}

// The file's reader takes no file that pugixml refuses; it may refuse more, as
// pugixml lets through what XML forbids (a '&' alone, "--" in a comment).
void compareReadings(std::string_view xml)
{
    const std::optional<Reading> reading = readingOf(xml);
    if (!reading)
        return;
    const std::optional<PugiReading> pugi = pugixmlReading(xml);
    require(pugi.has_value(), "the reader takes a file pugixml refuses");
    require(reading->outline.elements == pugi->elements,
            "the reader and pugixml count other elements");
    require(reading->bookmarks == pugi->bookmarks, "the reader and pugixml find other bookmarks");
}

// The file read in parts, from every '<' on or from every other, is the file
// read in one pass.
void compareReadingsInParts(std::string_view xml)
{
    const std::optional<Reading> whole = readingOf(xml);
    std::vector<std::size_t> every;
    std::vector<std::size_t> everyOther;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        if (every.size() % 2 == 0)
            everyOther.push_back(at);
        every.push_back(at);
    }
    for (const std::vector<std::size_t> &starts : {every, everyOther}) {
        const std::optional<Reading> parted = readingOf(xml, starts);
        require(parted.has_value() == whole.has_value(), "a reading in parts takes another file");
        if (!whole)
            continue;
        const XmlElement &root = whole->outline.root;
        const XmlElement &partedRoot = parted->outline.root;
        require(parted->outline.elements == whole->outline.elements &&
                    parted->bookmarks == whole->bookmarks &&
                    parted->outline.rootAttributes == whole->outline.rootAttributes &&
                    partedRoot.start == root.start && partedRoot.end == root.end &&
                    partedRoot.firstChild == root.firstChild &&
                    partedRoot.textBeforeEndTag == root.textBeforeEndTag &&
                    partedRoot.references == root.references,
                "a reading in parts reads another outline");
    }
}

// Every file one byte away from `xml`: each byte left out, and each replaced by
// one of the bytes that mark XML's syntax, in turn.
void compareReadingsNearby(const std::string &xml)
{
    constexpr std::string_view Marks = "<>/!?-[]&;#x\"'= \x80";
    std::string nearby;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        nearby.assign(xml).erase(i, 1);
        compareReadings(nearby);
        nearby.assign(xml);
        nearby[i] = Marks[i % Marks.size()];
        compareReadings(nearby);
    }
}

struct Bookmarks
{
    std::vector<std::string_view> user;
    std::vector<std::string_view> ours;
    std::string_view head; // the bytes before the root element
};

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
    const XmlOutline outline =
        platform::detail::xmlOutline(xml, "a places file", "bookmark", everyBookmark);
    for (const XmlElement &element : outline.chosen) {
        const std::string_view text = xml.substr(element.start, element.end - element.start);
        (isOurs(text) ? bookmarks.ours : bookmarks.user).push_back(text);
    }
    bookmarks.head = xml.substr(0, outline.root.start);
    return bookmarks;
}

} // namespace

void fuzzing::checkPlaces(const PlacesInput &input)
{
    const auto &[places, text] = input;
    compareReadings(text);
    compareReadingsInParts(text);
    // Kept to small files, so that a fuzzing run still tries many inputs.
    if (text.size() <= 4096)
        compareReadingsNearby(text);
    std::string written;
    try {
        written = platform::kdePlacesWith(text, places);
    } catch (const platform::Error &) {
        return;
    }

    std::string again;
    try {
        again = platform::kdePlacesWith(written, places);
    } catch (const platform::Error &) {
        require(false, "the written file is refused");
    }
    require(again == written, "writing the same places again changes the file");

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
}
