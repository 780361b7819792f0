#include "platform/places/XmlElements.h"

#include <cstring>

namespace platform::detail {

namespace {

constexpr std::string_view NameEnds = " \t\r\n/>";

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

std::vector<XmlElement> xmlElements(std::string_view xml)
{
    std::vector<XmlElement> elements;
    // Room for as many elements as there are '<': a large file is not copied
    // again at every doubling.
    std::size_t marks = 0;
    for (const char *at = xml.data(), *end = xml.data() + xml.size();
         (at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at)))); ++at)
        ++marks;
    elements.reserve(marks);
    int open = -1;
    std::size_t markupEnd = 0; // where the character data after the last markup begins
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        const std::string_view rest = xml.substr(at);
        if (open >= 0 && elements[open].firstChild == 0 && !rest.starts_with("</"))
            elements[open].firstChild = at;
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
            if (open >= 0) {
                XmlElement &element = elements[open];
                element.endTag = at;
                element.end = next;
                element.textBeforeEndTag = markupEnd;
                if (element.firstChild == 0)
                    element.firstChild = at;
                open = element.parent;
            }
        } else {
            XmlElement element;
            const std::size_t nameEnd = xml.find_first_of(NameEnds, at + 1);
            element.name = xml.substr(at + 1, nameEnd - at - 1);
            element.start = at;
            element.textBefore = markupEnd;
            element.parent = open;
            next = afterTag(xml, at + 1);
            element.startTagEnd = next;
            element.empty = next >= 2 && xml[next - 2] == '/';
            if (element.empty) {
                element.endTag = next - 2;
                element.end = next;
                element.textBeforeEndTag = element.endTag;
                element.firstChild = element.endTag;
            }
            elements.push_back(element);
            if (!element.empty)
                open = static_cast<int>(elements.size()) - 1;
        }
        markupEnd = next;
        at = next;
    }
    return elements;
}

} // namespace platform::detail
