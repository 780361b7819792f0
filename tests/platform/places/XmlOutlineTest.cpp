// A document read in parts on threads of their own against the same document
// read in one pass: whatever the parts, the outline, the elements chosen and
// the fault named are the same.
#include "platform/places/XmlOutline.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::detail::XmlElement;
using platform::detail::XmlOutline;

std::string described(const XmlElement &element)
{
    return std::string(element.name) + " " + std::to_string(element.start) + " " +
           std::to_string(element.startTagEnd) + " " + std::to_string(element.endTag) + " " +
           std::to_string(element.end) + " " + std::to_string(element.textBefore) + " " +
           std::to_string(element.textBeforeEndTag) + " " + std::to_string(element.firstChild) +
           (element.empty ? " empty" : "") + (element.references ? " references" : "") + "\n";
}

// Takes about half of the bookmarks, told by where the text before each begins.
bool choose(const XmlElement &bookmark)
{
    return (bookmark.textBefore + bookmark.start) % 2 == 0;
}

// All that `read` gives, as text: the root, its attributes, the count of
// elements and every element chosen; or the fault.
std::string reading(const std::function<XmlOutline()> &read)
{
    try {
        const XmlOutline outline = read();
        std::string text = "root " + described(outline.root);
        for (const std::string_view attribute : outline.rootAttributes)
            text += std::string(attribute) + "\n";
        text += std::to_string(outline.elements) + " elements\n";
        for (const XmlElement &bookmark : outline.chosen)
            text += described(bookmark);
        return text;
    } catch (const platform::Error &fault) {
        return std::string("fault: ") + fault.what();
    }
}

std::string reading(std::string_view xml, const std::vector<std::size_t> &starts)
{
    return reading([&] {
        return platform::detail::xmlOutlineInParts(xml, "the document", "bookmark", choose, starts);
    });
}

std::vector<std::size_t> markupStarts(std::string_view xml)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1))
        starts.push_back(at);
    return starts;
}

const char *const WellFormed =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE xbel [ <!ENTITY e \"<bookmark>\"> ]>\n"
    "<xbel a=\"1\" xmlns:bookmark=\"x\">\n"
    " <!-- a <comment> with <bookmark> in it -->\n"
    " <folder><title>F &amp; G</title>\n"
    "  <bookmark href=\"a&lt;b\"><title>A</title></bookmark>\n"
    "  <![CDATA[ <bookmark> </folder> ]]>\n"
    "  <bookmark href='b'/>\n"
    "  <?pi <bookmark>?>\n"
    " </folder>\n"
    " <bookmark><title>x</title><info><metadata owner=\"o\"><ID>id</ID></metadata></info>"
    "</bookmark>\n"
    " <f><g>&amp;</g>&lt;<h/></f><empty/>text&#60;\n"
    " <bookmark><bookmark>inside</bookmark></bookmark>\n"
    " <folder   ><folder><bookmark/></folder\n></folder>"
    "</xbel>\n<!-- after </xbel> -->\n";

// Each with one fault, of the markup or of a character.
const std::string Faulty[] = {
    "<xbel><folder><bookmark></folder></bookmark></xbel>",
    "<xbel><folder><b></b></folder </xbel>",
    "<xbel><ab><c/></a></ab></xbel>",
    "<xbel><f><g></g></f><g></f></xbel>",
    "<xbel><b a=\"<\"/><c/></xbel>",
    "<xbel><b/></xbel><x/>",
    "<xbel><b/></xbel>text",
    "<xbel><b/><!-- <c/> </xbel>",
    "<xbel><b/>]]><c/></xbel>",
    "<xbel><b>&x</b><c/></xbel>",
    "<xbel><b>\xff</b><c/></xbel>",
    "<xbel><b/><c>\x01</c><d/></xbel>",
    "<xbel><b><c></c><d/>",
    "<xbel><f><bookmark><c/></f></xbel>",
    "<xbel><f></f></xbel></xbel>",
    // Past the first block of characters checked, just before the next markup.
    "<xbel><t>" + std::string(20000, 't') + "\x01" + std::string(20000, 't') + "<b/></t></xbel>",
};

TEST(XmlOutlineInParts, ReadsAsOnePassWhereverThePartsStart)
{
    std::vector<std::string> documents(std::begin(Faulty), std::end(Faulty));
    documents.emplace_back(WellFormed);
    // Its one reference in an element opened before the part that closes it.
    documents.emplace_back("<xbel><f><g/>&amp;</f><h/></xbel>");
    for (const std::string &xml : documents) {
        SCOPED_TRACE(xml);
        const std::string whole = reading(xml, {});
        const std::vector<std::size_t> starts = markupStarts(xml);
        EXPECT_EQ(reading(xml, starts), whole);
        for (std::size_t first = 0; first < starts.size(); ++first) {
            EXPECT_EQ(reading(xml, {starts[first]}), whole) << "from " << starts[first];
            for (std::size_t second = first + 1; second < starts.size(); ++second)
                EXPECT_EQ(reading(xml, {starts[first], starts[second]}), whole)
                    << "from " << starts[first] << " and " << starts[second];
        }
    }
    EXPECT_EQ(reading(WellFormed, {}).find("fault"), std::string::npos);
}

TEST(XmlOutlineInParts, StartsThatAreNoMarkupOrOutOfOrderAreLeftOut)
{
    const std::string xml = WellFormed;
    const std::size_t folder = xml.find("<folder");
    const std::size_t last = xml.rfind("</");
    EXPECT_EQ(reading(xml, {folder, folder, folder - 1, folder + 1, 0, last, xml.size(),
                            xml.size() + 10}),
              reading(xml, {}));
}

// Where two long readings part, a line of each; empty where they do not.
std::string firstDifference(const std::string &a, const std::string &b)
{
    const auto parting = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (parting.first == a.end() && parting.second == b.end())
        return {};
    const auto line = [](const std::string &text, std::size_t at) {
        const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        return text.substr(start == std::string::npos ? 0 : start + 1, 120);
    };
    return line(a, std::size_t(parting.first - a.begin())) + " | " +
           line(b, std::size_t(parting.second - b.begin()));
}

TEST(XmlOutlineInParts, APartOfEndTagsAloneStopsAndTheReadingGoesOn)
{
    std::string opened;
    std::string closed;
    for (int depth = 0; depth < 5000; ++depth) {
        opened += "<a>";
        closed += depth == 4500 ? "</a>&amp;<b/>" : "</a>";
    }
    for (const std::string &tail : {std::string(), std::string("</a>"), std::string("</x>")}) {
        const std::string xml = "<xbel>" + opened + "<b/>" + closed + tail + "</xbel>";
        const std::size_t part = xml.find("<b/>");
        EXPECT_EQ(reading(xml, {part, xml.find("<b/>", part + 1)}), reading(xml, {})) << tail;
    }
}

// A document large enough to be read in parts as it is: its bookmarks and
// folders, with references in some, then a fault far on or none.
std::string largeDocument(std::string_view fault)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<xbel>\n";
    for (int folder = 0; xml.size() < (std::size_t(5) << 20); ++folder) {
        xml += " <folder><title>folder " + std::to_string(folder) + "</title>\n";
        for (int bookmark = 0; bookmark < 40; ++bookmark)
            xml += "  <bookmark href=\"file:///home/u/" + std::to_string(bookmark) +
                   (bookmark % 7 == 0 ? "&amp;" : "") +
                   "\"><title>place</title><info><metadata owner=\"o\"/></info></bookmark>\n";
        if (folder == 900)
            xml += fault;
        xml += " </folder>\n";
    }
    return xml + "</xbel>\n";
}

TEST(XmlOutlineInParts, ALargeDocumentIsReadAsInOnePass)
{
    for (const std::string_view fault : {"", "  <b></c>\n", "  <b>\x01</b>\n", " </folder>\n"}) {
        const std::string xml = largeDocument(fault);
        const std::string whole = reading(xml, {});
        const std::string parted = reading(
            [&] { return platform::detail::xmlOutline(xml, "the document", "bookmark", choose); });
        EXPECT_EQ(firstDifference(parted, whole), "") << "fault " << fault;
        EXPECT_EQ(whole.starts_with("fault"), !fault.empty());
    }
}

} // namespace
