#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// An XML document checked as well-formed in one pass over its bytes, and where
// the elements an edit needs stand in them, so that the edit can change a few
// elements and leave every other byte as it was; not part of the platform's
// interface.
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
    bool empty = false;               // written "<name/>"
    bool references = false; // a character or entity reference stands in it, in a value or text
};

struct XmlOutline
{
    XmlElement root;
    std::vector<std::string_view> rootAttributes; // the names of the root's attributes, as written
    std::size_t elements = 0;                     // how many elements the document holds
    std::vector<XmlElement> chosen;               // in document order
};

// Reads `xml`, a whole document in UTF-8, and returns its root element, the
// names of the root's attributes and, of the elements named `outermostName`
// that stand inside no other element of that name, those that `choose` takes.
// `choose` is asked of each once it is read, on any of the reading's threads,
// and must be pure. Throws platform::Error, its text naming the document
// `what` and the byte at fault, unless `xml` is well-formed: every
// character UTF-8 and one XML holds; one root element, with nothing but blanks,
// comments and processing instructions around it, an optional byte-order mark
// and XML declaration at the very start and one doctype before it; every start
// tag closed by its own end tag; names where names stand; every attribute
// named, with '=' and a quoted value without '<'; every '&' the start of a
// character or entity reference, each character reference one XML holds; no
// "]]>" in character data; comments without "--", and CDATA sections,
// processing instructions (none named "xml" past the declaration) and the
// doctype's internal subset closed. Not checked, as no reader of a places file
// needs it: that a tag's attribute names differ, that an entity is declared,
// namespace prefixes, what the doctype declares. Pure.
XmlOutline xmlOutline(std::string_view xml, std::string_view what, std::string_view outermostName,
                      const std::function<bool(const XmlElement &)> &choose);

// As xmlOutline, with the parts of `xml` that begin at `starts` (in order, a '<'
// each) read at the same time on threads of their own, each up to the next.
// The outline is that of xmlOutline in every case: a part is used only where
// the reading before it comes to its start between markup inside an element,
// and read in turn where not. Throws as xmlOutline does, but for which fault
// is named in a document of more than one. xmlOutline itself reads a large
// document so, split at elements named `outermostName`.
XmlOutline xmlOutlineInParts(std::string_view xml, std::string_view what,
                             std::string_view outermostName,
                             const std::function<bool(const XmlElement &)> &choose,
                             const std::vector<std::size_t> &starts);

} // namespace platform::detail
