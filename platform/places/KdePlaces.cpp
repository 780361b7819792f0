#include "platform/places/KdePlaces.h"

#include "platform/PlatformError.h"
#include "platform/places/XmlOutline.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace platform {

namespace {

using detail::Splice;
using detail::XmlElement;
using detail::XmlOutline;

// Collects a saved node in a string: a string stream would build the C++
// locale in every login program that maps a drive.
struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, std::size_t size) override
    {
        text.append(static_cast<const char *>(data), size);
    }
};

constexpr std::string_view KdeOwner = "http://www.kde.org";
constexpr std::string_view FreedesktopOwner = "http://freedesktop.org";
constexpr std::string_view BookmarkNamespace =
    "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char *DriveIcon = "drive-harddisk";
constexpr std::string_view Blanks = " \t\r\n";

// Every node kind and all blank text kept, line ends as written, as a bookmark
// of Sorvane's is read and written back.
constexpr unsigned ParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_eol;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(Blanks) == std::string_view::npos;
}

pugi::xml_node metadata(const pugi::xml_node &bookmark, std::string_view owner)
{
    for (const pugi::xml_node &node : bookmark.child("info").children("metadata")) {
        if (owner == node.attribute("owner").value())
            return node;
    }
    return {};
}

// The letter of a bookmark of Sorvane's, else 0.
char sorvaneLetter(const pugi::xml_node &bookmark)
{
    const std::string_view id = metadata(bookmark, KdeOwner).child("ID").text().get();
    if (id.size() != SorvanePlaceIdPrefix.size() + 1 || !id.starts_with(SorvanePlaceIdPrefix))
        return 0;
    const char letter = id.back();
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

const Place *placeOf(const std::vector<Place> &places, char letter)
{
    const auto found = std::find_if(places.begin(), places.end(), [letter](const Place &place) {
        return place.letter == letter;
    });
    return found == places.end() ? nullptr : &*found;
}

// Gives `bookmark` the place's target and name; true when that changed anything.
bool setTarget(pugi::xml_node bookmark, const Place &place)
{
    bool changed = false;
    const std::string uri = fileUri(place.link);
    pugi::xml_attribute href = bookmark.attribute("href");
    if (!href)
        href = bookmark.prepend_attribute("href");
    if (uri != href.value()) {
        href.set_value(uri.c_str());
        changed = true;
    }
    pugi::xml_node title = bookmark.child("title");
    if (!title)
        title = bookmark.prepend_child("title");
    if (place.name != title.text().get()) {
        title.text().set(place.name.c_str());
        changed = true;
    }
    return changed;
}

std::string saved(const pugi::xml_node &node)
{
    StringWriter out;
    node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.text;
}

std::string newBookmark(const Place &place)
{
    pugi::xml_document document;
    pugi::xml_node bookmark = document.append_child("bookmark");
    bookmark.append_attribute("href");
    setTarget(bookmark, place);
    pugi::xml_node info = bookmark.append_child("info");
    pugi::xml_node icons = info.append_child("metadata");
    icons.append_attribute("owner").set_value(std::string(FreedesktopOwner).c_str());
    icons.append_child("bookmark:icon").append_attribute("name").set_value(DriveIcon);
    pugi::xml_node kde = info.append_child("metadata");
    kde.append_attribute("owner").set_value(std::string(KdeOwner).c_str());
    const std::string id = std::string(SorvanePlaceIdPrefix) + place.letter;
    kde.append_child("ID").text().set(id.c_str());
    return saved(bookmark);
}

// Throws unless `bookmark`, a bookmark about to be written, reads as one
// well-formed element in UTF-8, as the file is read. The file around it was
// read as well-formed and only whole elements change, so this is what keeps
// the new file readable.
void checkWritten(const std::string &bookmark)
{
    const XmlElement root = detail::xmlOutline(bookmark, "a new bookmark", {}, {}).root;
    if (root.name != "bookmark" || root.start != 0 || root.end != bookmark.size())
        throw Error("a new bookmark would not read as one");
}

// What becomes of a bookmark of Sorvane's: set to its place where it stands when
// that changed it, removed with the blank text before it when stale.
void editBookmark(std::string_view xml, const XmlElement &element, pugi::xml_node bookmark,
                  const Place *place, std::vector<Splice> &splices)
{
    if (!place) {
        const std::string_view before =
            xml.substr(element.textBefore, element.start - element.textBefore);
        splices.push_back({isBlank(before) ? element.textBefore : element.start, element.end, {}});
        return;
    }
    if (setTarget(bookmark, *place)) {
        std::string edited = saved(bookmark);
        checkWritten(edited);
        splices.push_back({element.start, element.end, std::move(edited)});
    }
}

// The new bookmarks, appended inside the root after its last child, each
// indented as the root's first child is.
void appendBookmarks(std::string_view xml, const XmlElement &root, bool hasNamespace,
                     const std::string &bookmarks, std::vector<Splice> &splices)
{
    if (!hasNamespace) {
        const std::size_t tagEnd = root.empty ? root.endTag : root.startTagEnd - 1;
        splices.push_back(
            {tagEnd, tagEnd, " xmlns:bookmark=\"" + std::string(BookmarkNamespace) + "\""});
    }
    if (root.empty) {
        splices.push_back({root.endTag, root.end, ">" + bookmarks + "</xbel>"});
        return;
    }
    const std::string_view trailing =
        xml.substr(root.textBeforeEndTag, root.endTag - root.textBeforeEndTag);
    splices.push_back({isBlank(trailing) ? root.textBeforeEndTag : root.endTag,
                       isBlank(trailing) ? root.textBeforeEndTag : root.endTag, bookmarks});
}

std::string indentation(std::string_view xml, const XmlElement &root)
{
    if (root.empty || root.firstChild == root.endTag)
        return {};
    const std::string_view first = xml.substr(root.startTagEnd, root.firstChild - root.startTagEnd);
    return isBlank(first) ? std::string(first) : std::string();
}

// Whether our ID's prefix stands in `text`. Looked for by its one capital
// letter, which the rest of a places file seldom holds: memchr passes the bytes
// between at the speed of memory, and each capital found is one compare.
bool holdsPrefix(std::string_view text)
{
    constexpr std::size_t capital = SorvanePlaceIdPrefix.find('S');
    for (std::size_t at = capital; at < text.size(); ++at) {
        const void *found = std::memchr(text.data() + at, 'S', text.size() - at);
        if (!found)
            return false;
        at = std::size_t(static_cast<const char *>(found) - text.data());
        if (text.substr(at - capital, SorvanePlaceIdPrefix.size()) == SorvanePlaceIdPrefix)
            return true;
    }
    return false;
}

// A places file read: where its root stands, and the bookmarks that may be Sorvane's.
struct ReadPlaces
{
    XmlElement root;
    std::vector<XmlElement> candidates; // bookmarks, none inside another, that may hold our ID
    bool hasNamespace = false;
};

// Reads `xml`, a places file, in one pass. Throws platform::Error unless it is
// a well-formed XBEL document in UTF-8. Only a bookmark whose bytes hold our
// ID's prefix, or a reference that could spell it, can be Sorvane's: the
// others are never read again.
ReadPlaces readPlaces(std::string_view xml)
{
    ReadPlaces read;
    // Each bookmark is looked through just after it was read, while its bytes
    // are in the processor's cache still.
    XmlOutline outline =
        detail::xmlOutline(xml, "the places file", "bookmark", [&](const XmlElement &bookmark) {
            return bookmark.references ||
                   holdsPrefix(xml.substr(bookmark.start, bookmark.end - bookmark.start));
        });
    if (outline.root.name != "xbel")
        throw Error("the places file has no xbel element");
    read.root = outline.root;
    read.candidates = std::move(outline.chosen);
    read.hasNamespace = std::find(outline.rootAttributes.begin(), outline.rootAttributes.end(),
                                  "xmlns:bookmark") != outline.rootAttributes.end();
    return read;
}

} // namespace

std::vector<Splice> kdePlacesSplices(std::string_view xml, const std::vector<Place> &places)
{
    const ReadPlaces read = readPlaces(xml);

    std::vector<Splice> splices;
    std::vector<char> kept;
    // Each that may be Sorvane's is read whole, blank text and all, as it is
    // written back.
    for (const XmlElement &element : read.candidates) {
        pugi::xml_document bookmark;
        const std::string_view text = xml.substr(element.start, element.end - element.start);
        bookmark.load_buffer(text.data(), text.size(), ParseOptions, pugi::encoding_utf8);
        const char letter = sorvaneLetter(bookmark.first_child());
        if (!letter)
            continue;
        const Place *place = placeOf(places, letter);
        if (std::find(kept.begin(), kept.end(), letter) != kept.end())
            place = nullptr;
        if (place)
            kept.push_back(letter);
        editBookmark(xml, element, bookmark.first_child(), place, splices);
    }

    const std::string indent = indentation(xml, read.root);
    std::string bookmarks;
    for (const Place &place : places) {
        if (std::find(kept.begin(), kept.end(), place.letter) == kept.end()) {
            const std::string made = newBookmark(place);
            checkWritten(made);
            bookmarks += indent + made;
        }
    }
    if (!bookmarks.empty())
        appendBookmarks(xml, read.root, read.hasNamespace, bookmarks, splices);
    std::stable_sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    return splices;
}

std::string kdePlacesWith(std::string_view xml, const std::vector<Place> &places)
{
    return detail::splicedText(xml, kdePlacesSplices(xml, places));
}

} // namespace platform
