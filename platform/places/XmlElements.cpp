#include "platform/places/XmlElements.h"

#include <array>
#include <cstring>

namespace platform::detail {

namespace {

// The bytes of `bytes` as a table, looked up with one load per byte: a search
// for one of a few bytes that tested each against all of them costs a call a byte.
constexpr std::array<bool, 256> byteSet(std::string_view bytes)
{
    std::array<bool, 256> set{};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr std::array<bool, 256> NameEnds = byteSet(" \t\r\n/>");

// The bytes of a tag that afterTag looks at; it passes over every other.
constexpr std::array<bool, 256> TagMarks = byteSet("\"'[]<>");

bool in(const std::array<bool, 256> &set, char c)
{
    return set[static_cast<unsigned char>(c)];
}

// Just after the first `close` from `from`, or the end of `xml`.
std::size_t after(std::string_view xml, std::size_t from, std::string_view close)
{
    const std::size_t at = xml.find(close, from);
    return at == std::string_view::npos ? xml.size() : at + close.size();
}

// Just after the '>' that ends the tag or declaration at `from`, passing over
// quoted values and, in a doctype, the bracketed internal subset with its own
// comments and declarations.
std::size_t afterTag(std::string_view xml, std::size_t from)
{
    int brackets = 0;
    for (std::size_t i = from; i < xml.size(); ++i) {
        const char c = xml[i];
        if (!in(TagMarks, c))
            continue;
        if (c == '"' || c == '\'') {
            const std::size_t close = xml.find(c, i + 1);
            if (close == std::string_view::npos)
                return xml.size();
            i = close;
        } else if (brackets > 0 && xml.substr(i).starts_with("<!--")) {
            i = after(xml, i + 4, "-->") - 1;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return xml.size();
}

} // namespace

std::vector<XmlElement> xmlElements(std::string_view xml, std::size_t deepest)
{
    std::vector<XmlElement> elements;
    if (deepest == AllElements) {
        // Room for as many elements as there are '<': a large file is not
        // copied again at every doubling.
        std::size_t marks = 0;
        for (const char *at = xml.data(), *end = xml.data() + xml.size();
             (at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at)))); ++at)
            ++marks;
        elements.reserve(marks);
    }
    // The open elements, the innermost last: the index of each, -1 for one not kept.
    std::vector<int> open;
    const auto innermost = [&]() -> XmlElement * {
        return open.empty() || open.back() < 0 ? nullptr : &elements[std::size_t(open.back())];
    };
    std::size_t markupEnd = 0; // where the character data after the last markup begins
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        const std::string_view rest = xml.substr(at);
        if (XmlElement *parent = innermost();
            parent && parent->firstChild == 0 && !rest.starts_with("</"))
            parent->firstChild = at;
        std::size_t next;
        if (rest.starts_with("<!--")) {
            next = after(xml, at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            next = after(xml, at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            next = after(xml, at + 2, "?>");
        } else if (rest.starts_with("<!")) {
            next = afterTag(xml, at + 2);
        } else if (rest.starts_with("</")) {
            next = afterTag(xml, at + 2);
            if (XmlElement *element = innermost()) {
                element->endTag = at;
                element->end = next;
                element->textBeforeEndTag = markupEnd;
                if (element->firstChild == 0)
                    element->firstChild = at;
            }
            if (!open.empty())
                open.pop_back();
        } else {
            XmlElement element;
            std::size_t nameEnd = at + 1;
            while (nameEnd < xml.size() && !in(NameEnds, xml[nameEnd]))
                ++nameEnd;
            element.name = xml.substr(at + 1, nameEnd - at - 1);
            element.start = at;
            element.textBefore = markupEnd;
            element.parent = open.empty() ? -1 : open.back();
            next = afterTag(xml, at + 1);
            element.startTagEnd = next;
            element.empty = next >= 2 && xml[next - 2] == '/';
            if (element.empty) {
                element.endTag = next - 2;
                element.end = next;
                element.textBeforeEndTag = element.endTag;
                element.firstChild = element.endTag;
            }
            const bool kept = open.size() <= deepest;
            if (kept)
                elements.push_back(element);
            if (!element.empty)
                open.push_back(kept ? static_cast<int>(elements.size()) - 1 : -1);
        }
        markupEnd = next;
        at = next;
    }
    return elements;
}

} // namespace platform::detail
