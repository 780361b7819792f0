#include "platform/places/KdePlaces.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string>

namespace platform {

namespace {

// Collects the saved document in a string: a string stream would build the C++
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

// Everything is kept as written: comments, the doctype, processing
// instructions and blank text; line ends are not changed. Parsed as a fragment
// so that the text around the root element stays too.
constexpr unsigned ParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_eol;

bool isBlank(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_pcdata)
        return false;
    const std::string_view text = node.value();
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The root element; throws unless the document holds exactly one element, an
// "xbel", with nothing but blank text, comments and declarations around it.
pugi::xml_node xbelRoot(const pugi::xml_document &document)
{
    pugi::xml_node root;
    for (const pugi::xml_node &node : document.children()) {
        if (node.type() == pugi::node_element) {
            if (root)
                throw Error("the places file has more than one root element");
            root = node;
        } else if (node.type() == pugi::node_pcdata && !isBlank(node)) {
            throw Error("the places file has text outside its root element");
        }
    }
    if (!root || std::string_view(root.name()) != "xbel")
        throw Error("the places file has no xbel element");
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

// The blank text that stands before the root's first child, so that an appended
// bookmark is indented as the file's own are.
std::string indentation(const pugi::xml_node &root)
{
    const pugi::xml_node first = root.first_child();
    return isBlank(first) && first.next_sibling() ? first.value() : std::string();
}

void appendBookmark(pugi::xml_node root, const Place &place, const std::string &indent)
{
    pugi::xml_node last = root.last_child();
    pugi::xml_node before = isBlank(last) ? last : pugi::xml_node();
    if (!indent.empty()) {
        pugi::xml_node blank = before ? root.insert_child_before(pugi::node_pcdata, before)
                                      : root.append_child(pugi::node_pcdata);
        blank.set_value(indent.c_str());
    }
    pugi::xml_node bookmark =
        before ? root.insert_child_before("bookmark", before) : root.append_child("bookmark");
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
}

void removeBookmark(pugi::xml_node root, const pugi::xml_node &bookmark)
{
    const pugi::xml_node before = bookmark.previous_sibling();
    if (isBlank(before))
        root.remove_child(before);
    root.remove_child(bookmark);
}

} // namespace

std::string kdePlacesWith(std::string_view xml, const std::vector<Place> &places)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), ParseOptions, pugi::encoding_utf8);
    if (!parsed)
        throw Error("the places file is not well-formed XML (" + std::string(parsed.description()) +
                    " at byte " + std::to_string(parsed.offset) + ")");
    pugi::xml_node root = xbelRoot(document);

    std::vector<char> kept;
    std::vector<pugi::xml_node> stale;
    bool changed = false;
    for (const pugi::xml_node &bookmark : root.children("bookmark")) {
        const char letter = sorvaneLetter(bookmark);
        if (!letter)
            continue;
        const Place *place = placeOf(places, letter);
        if (!place || std::find(kept.begin(), kept.end(), letter) != kept.end()) {
            stale.push_back(bookmark);
            continue;
        }
        kept.push_back(letter);
        changed = setTarget(bookmark, *place) || changed;
    }
    for (const pugi::xml_node &bookmark : stale)
        removeBookmark(root, bookmark);

    changed = changed || !stale.empty();
    const std::string indent = indentation(root);
    bool added = false;
    for (const Place &place : places) {
        if (std::find(kept.begin(), kept.end(), place.letter) != kept.end())
            continue;
        appendBookmark(root, place, indent);
        added = true;
    }
    if (added && !root.attribute("xmlns:bookmark"))
        root.append_attribute("xmlns:bookmark").set_value(std::string(BookmarkNamespace).c_str());

    // A file left as it was keeps its bytes too: the writer escapes a few
    // characters otherwise than the file may have.
    if (!changed && !added)
        return std::string(xml);
    StringWriter out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.text;
}

} // namespace platform
