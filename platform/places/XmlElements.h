#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

// Where the elements of an XML document stand in its bytes, so that an edit can
// change a few elements and leave every other byte as it was; not part of the
// platform's interface.
namespace platform::detail {

struct XmlElement
{
    std::string_view name;
    std::size_t start = 0;            // the '<' of its start tag
    std::size_t startTagEnd = 0;      // just after the '>' of its start tag
    std::size_t endTag = 0;           // the '<' of its end tag; the '/' of "/>" when empty
    std::size_t end = 0;              // just after its end tag
    std::size_t textBefore = 0;       // where the character data just before its start tag begins
    std::size_t textBeforeEndTag = 0; // the same before its end tag
    std::size_t firstChild = 0;       // the '<' of the first markup inside it; endTag when none
    int parent = -1;                  // the index of its parent, -1 for a top-level element
    bool empty = false;               // written "<name/>"
};

inline constexpr std::size_t AllElements = std::numeric_limits<std::size_t>::max();

// The elements of `xml` in document order, those at most `deepest` levels below
// the top level (0: the top level alone). A well-formed `xml` is scanned right;
// the scan relies on it (every tag closed, quotes paired), so what it finds in
// other bytes is for a parser to confirm. Comments, CDATA sections, processing
// instructions and the doctype with its internal subset are read only to pass
// over them.
std::vector<XmlElement> xmlElements(std::string_view xml, std::size_t deepest = AllElements);

} // namespace platform::detail
