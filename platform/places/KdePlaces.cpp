#include "platform/places/KdePlaces.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"
#include "platform/places/XmlElements.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string>

namespace platform {

namespace {

using detail::XmlElement;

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

// Every node kind and all blank text kept, line ends as written. Parsed as a
// fragment so that the text around the root element is seen too.
constexpr unsigned ParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_eol;

// One change to the file's bytes: [begin, end) becomes `text`.
struct Splice
{
    std::size_t begin;
    std::size_t end;
    std::string text;
};

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(Blanks) == std::string_view::npos;
}

bool isBlank(const pugi::xml_node &node)
{
    return node.type() == pugi::node_pcdata && isBlank(node.value());
}

// Throws unless `xml` is text an XML reader accepts: UTF-8 throughout, with no
// character XML cannot hold (the C0 controls but tab and the line ends, U+FFFE,
// U+FFFF).
void checkCharacters(std::string_view xml, std::string_view what)
{
    for (std::size_t i = 0; i < xml.size();) {
        // ASCII that XML holds, nearly all of a places file, passes without a call.
        const auto byte = static_cast<unsigned char>(xml[i]);
        if ((byte >= 0x20 && byte < 0x80) || byte == '\n' || byte == '\t' || byte == '\r') {
            ++i;
            continue;
        }
        const std::size_t at = i;
        const std::optional<char32_t> c = nextUtf8CodePoint(xml, i);
        if (!c)
            throw Error(std::string(what) + " is not UTF-8 at byte " + std::to_string(at));
        if ((*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xFFFE || *c == 0xFFFF)
            throw Error(std::string(what) + " holds a character XML cannot hold at byte " +
                        std::to_string(at));
    }
}

// Parses `xml` into `document` and returns its root, checking that it holds
// exactly one element, an "xbel", with nothing but blank text, comments and
// declarations around it. The document keeps no blank text: what is checked
// does not depend on it, and a large file holds more blank text than anything.
pugi::xml_node parseXbel(pugi::xml_document &document, std::string_view xml, std::string_view what)
{
    checkCharacters(xml, what);
    const pugi::xml_parse_result parsed = document.load_buffer(
        xml.data(), xml.size(), ParseOptions & ~pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed)
        throw Error(std::string(what) + " is not well-formed XML (" + parsed.description() +
                    " at byte " + std::to_string(parsed.offset) + ")");
    pugi::xml_node root;
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_element) {
            if (root)
                throw Error(std::string(what) + " has more than one root element");
            root = node;
        } else if (node.type() == pugi::node_pcdata && !isBlank(node)) {
            throw Error(std::string(what) + " has text outside its root element");
        }
    }
    if (!root || std::string_view(root.name()) != "xbel")
        throw Error(std::string(what) + " has no xbel element");
    return root;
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

bool insideBookmark(const std::vector<XmlElement> &elements, const XmlElement &element)
{
    for (int parent = element.parent; parent >= 0; parent = elements[parent].parent) {
        if (elements[parent].name == "bookmark")
            return true;
    }
    return false;
}

// Throws unless `bookmark`, a bookmark about to be written, reads as one
// well-formed element in UTF-8. The file around it was read as well-formed and
// only whole elements change, so this is what keeps the new file readable.
void checkWritten(const std::string &bookmark)
{
    checkCharacters(bookmark, "a new bookmark");
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bookmark.data(), bookmark.size(), ParseOptions, pugi::encoding_utf8);
    const pugi::xml_node element = document.first_child();
    if (!parsed || element.type() != pugi::node_element || element.next_sibling())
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

// The parser's elements in document order, one for each element found in the
// bytes. Throws unless they are the same elements in the same order: an edit in
// place is made only where both agree.
std::vector<pugi::xml_node> sameElements(const pugi::xml_document &document,
                                         const std::vector<XmlElement> &elements)
{
    std::vector<pugi::xml_node> nodes;
    nodes.reserve(elements.size());
    bool same = true;
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            same = same && nodes.size() < elements.size() &&
                   elements[nodes.size()].name == node.name();
            nodes.push_back(node);
        }
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != document && !node.next_sibling())
            node = node.parent();
        node = node == document ? pugi::xml_node() : node.next_sibling();
    }
    if (!same || nodes.size() != elements.size())
        throw Error("the places file's elements cannot be told apart in its bytes");
    return nodes;
}

std::string applied(std::string_view xml, std::vector<Splice> splices)
{
    std::stable_sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::string out;
    out.reserve(xml.size() + splices.size() * 512);
    std::size_t at = 0;
    for (const Splice &splice : splices) {
        out.append(xml.substr(at, splice.begin - at));
        out += splice.text;
        at = splice.end;
    }
    out.append(xml.substr(at));
    return out;
}

} // namespace

std::string kdePlacesWith(std::string_view xml, const std::vector<Place> &places)
{
    pugi::xml_document document;
    const bool hasNamespace =
        parseXbel(document, xml, "the places file").attribute("xmlns:bookmark");
    const std::vector<XmlElement> elements = detail::xmlElements(xml);
    const std::vector<pugi::xml_node> nodes = sameElements(document, elements);
    const auto root = std::find_if(elements.begin(), elements.end(),
                                   [](const XmlElement &e) { return e.parent < 0; });

    std::vector<Splice> splices;
    std::vector<char> kept;
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const XmlElement &element = elements[index];
        // A bookmark whose ID reads as Sorvane's without the blank text is the
        // only one that can be Sorvane's with it: only those are read again
        // whole, blank text and all, as they are written back.
        if (element.name != "bookmark" || insideBookmark(elements, element) ||
            !sorvaneLetter(nodes[index]))
            continue;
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

    const std::string indent = indentation(xml, *root);
    std::string bookmarks;
    for (const Place &place : places) {
        if (std::find(kept.begin(), kept.end(), place.letter) == kept.end()) {
            const std::string made = newBookmark(place);
            checkWritten(made);
            bookmarks += indent + made;
        }
    }
    if (!bookmarks.empty())
        appendBookmarks(xml, *root, hasNamespace, bookmarks, splices);
    if (splices.empty())
        return std::string(xml);
    return applied(xml, std::move(splices));
}

} // namespace platform
