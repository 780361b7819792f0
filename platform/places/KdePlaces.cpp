#include "platform/places/KdePlaces.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"
#include "platform/places/XmlElements.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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
        // Eight bytes at a time while none is a control character or outside
        // ASCII: nearly all of a places file.
        if (i + 8 <= xml.size()) {
            std::uint64_t word;
            std::memcpy(&word, xml.data() + i, sizeof word);
            constexpr std::uint64_t High = 0x8080808080808080;
            const std::uint64_t controls = (word - 0x2020202020202020) & ~word & High;
            if (((word & High) | controls) == 0) {
                i += 8;
                continue;
            }
        }
        // ASCII that XML holds passes without a call.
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

// A places file read: where its root stands, and the bookmarks that may be Sorvane's.
struct ReadPlaces
{
    XmlElement root;
    std::vector<XmlElement> candidates; // bookmarks, none inside another, whose ID reads as ours
    bool hasNamespace = false;
};

// Calls `visit` with each element below `top`, in document order.
template <typename Visit> void eachElementBelow(const pugi::xml_node &top, Visit visit)
{
    for (pugi::xml_node node = top.first_child(); node;) {
        if (node.type() == pugi::node_element)
            visit(node);
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != top && !node.next_sibling())
            node = node.parent();
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
}

// Matches the parser's elements below `top` with `elements`, found in the bytes
// from `offset` on, in order, and adds the bookmarks among them that may be
// Sorvane's to read.candidates, placed in the whole file. Throws unless they
// are the same elements: an edit in place is made only where both agree.
void matchElements(const pugi::xml_node &top, const std::vector<XmlElement> &elements,
                   std::size_t offset, ReadPlaces &read)
{
    std::size_t index = 0;
    bool same = true;
    eachElementBelow(top, [&](const pugi::xml_node &node) {
        same = same && index < elements.size() && elements[index].name == node.name();
        if (same && elements[index].name == "bookmark" &&
            !insideBookmark(elements, elements[index]) && sorvaneLetter(node)) {
            XmlElement placed = elements[index];
            for (std::size_t *at :
                 {&placed.start, &placed.startTagEnd, &placed.endTag, &placed.end,
                  &placed.textBefore, &placed.textBeforeEndTag, &placed.firstChild})
                *at += offset;
            read.candidates.push_back(placed);
        }
        ++index;
    });
    if (!same || index != elements.size())
        throw Error("the places file's elements cannot be told apart in its bytes");
}

// The file parsed whole: what says why a file is refused.
ReadPlaces readWhole(std::string_view xml)
{
    const std::vector<XmlElement> elements = detail::xmlElements(xml);
    ReadPlaces read;
    pugi::xml_document document;
    read.hasNamespace = parseXbel(document, xml, "the places file").attribute("xmlns:bookmark");
    matchElements(document, elements, 0, read);
    read.root = *std::find_if(elements.begin(), elements.end(),
                              [](const XmlElement &e) { return e.parent < 0; });
    return read;
}

// How much of the root's content one parse takes at most, in whole children:
// parsed a piece at a time, a large file never has its whole tree in memory.
constexpr std::size_t PieceSize = std::size_t(64) << 10;

// The file parsed in pieces where its bytes show them: the file with its root
// emptied, then the root's content, whole children at a time, each inside an
// element of its own. A well-formed file is well-formed in each piece and the
// pieces only where the file is; each piece's elements must be those found in
// its bytes. Throws platform::Error when a piece fails, the bytes cannot be
// told apart this way, or the file is not an XBEL document: readWhole then
// decides.
ReadPlaces readInPieces(std::string_view xml)
{
    // The root and its children; no other element may stand beside the root,
    // and it must be closed.
    const std::vector<XmlElement> outline = detail::xmlElements(xml, 1);
    const auto topLevel = std::count_if(outline.begin(), outline.end(),
                                        [](const XmlElement &e) { return e.parent < 0; });
    if (topLevel != 1 || outline[0].end == 0)
        throw Error("the places file's root cannot be told apart in its bytes");
    ReadPlaces read;
    read.root = outline[0];
    const XmlElement &root = read.root;

    pugi::xml_document document;
    const std::string emptied =
        root.empty ? std::string(xml)
                   : std::string(xml.substr(0, root.startTagEnd)).append(xml.substr(root.endTag));
    const pugi::xml_node top = parseXbel(document, emptied, "the places file");
    read.hasNamespace = top.attribute("xmlns:bookmark");
    if (top.first_child() || std::string_view(root.name) != top.name())
        throw Error("the places file's root cannot be told apart in its bytes");
    if (root.empty)
        return read;

    std::string piece;
    std::size_t from = root.startTagEnd;
    for (std::size_t child = 1;;) {
        std::size_t to = from;
        std::size_t next = child;
        while (next < outline.size() && (next == child || to - from < PieceSize))
            to = outline[next++].end;
        const bool last = next == outline.size();
        if (last)
            to = root.endTag;
        if (to < from || to > root.endTag)
            throw Error("the places file's root cannot be told apart in its bytes");
        const std::string_view bytes = xml.substr(from, to - from);
        piece.assign("<x>").append(bytes).append("</x>");
        const pugi::xml_parse_result parsed = document.load_buffer_inplace(
            piece.data(), piece.size(), ParseOptions & ~pugi::parse_ws_pcdata, pugi::encoding_utf8);
        const pugi::xml_node wrapper = document.first_child();
        if (!parsed || wrapper.type() != pugi::node_element || wrapper.next_sibling())
            throw Error("a piece of the places file is not well-formed XML");
        matchElements(wrapper, detail::xmlElements(bytes), from, read);
        if (last)
            return read;
        from = to;
        child = next;
    }
}

// Reads `xml`, a places file. Throws platform::Error unless it is a
// well-formed XBEL document in UTF-8.
ReadPlaces readPlaces(std::string_view xml)
{
    checkCharacters(xml, "the places file");
    try {
        return readInPieces(xml);
    } catch (const Error &) {
        // A file that cannot be read in pieces is read whole, which tells why
        // it is refused, or takes it.
        return readWhole(xml);
    }
}

std::string applied(std::string_view xml, std::vector<Splice> splices)
{
    std::stable_sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    // Room for all of it at once: a large file is not copied again as it grows.
    std::size_t size = xml.size();
    for (const Splice &splice : splices)
        size += splice.text.size() - (splice.end - splice.begin);
    std::string out;
    out.reserve(size);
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
    const ReadPlaces read = readPlaces(xml);

    std::vector<Splice> splices;
    std::vector<char> kept;
    // A bookmark whose ID reads as Sorvane's without the blank text is the
    // only one that can be Sorvane's with it: only those are read again whole,
    // blank text and all, as they are written back.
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
    if (splices.empty())
        return std::string(xml);
    return applied(xml, std::move(splices));
}

} // namespace platform
