#include "platform/places/XmlOutline.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace platform::detail {

namespace {

using ByteSet = std::array<bool, 256>;

// Sixteen bytes at once, and a lane of each (all ones or zero) for what is
// asked of every byte: the compiler makes it vector instructions where the
// machine has them, word arithmetic where not.
using Lanes = signed char __attribute__((vector_size(16)));
constexpr std::size_t Sixteen = sizeof(Lanes);

// The first lane of `lanes` that is set; 16 when none is.
std::size_t firstLaneSet(Lanes lanes)
{
#if defined(__SSE2__)
    // One instruction gathers the top bit of every lane.
    return std::size_t(std::countr_zero(unsigned(_mm_movemask_epi8(__m128i(lanes))) | 0x10000u));
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    // Lanes in the order of the bytes: the first is the lowest of a half on a
    // little-endian machine, the highest on a big-endian one.
    const auto first = [](std::uint64_t half) {
        return std::size_t(std::endian::native == std::endian::little ? std::countr_zero(half)
                                                                      : std::countl_zero(half)) /
               8;
    };
    if (halves[0] != 0)
        return first(halves[0]);
    return halves[1] != 0 ? 8 + first(halves[1]) : Sixteen;
#endif
}

// The lanes of the sixteen bytes at `bytes` that are one of `Marks`. Sixteen
// bytes are looked at without a branch between them: a loop that branched on
// each byte would guess its end wrong at nearly every run of text or value,
// which are short.
template <char... Marks> Lanes marksOfSixteen(const char *bytes)
{
    Lanes x;
    std::memcpy(&x, bytes, sizeof x);
    Lanes marks{};
    ((marks |= (x == Marks)), ...);
    return marks;
}

// The lanes of the sixteen bytes at `bytes` that are no character XML holds
// alone in ASCII: the controls but tab and the line ends, and the bytes of a
// multi-byte character, which is checked where it stands.
Lanes unplainOfSixteen(const char *bytes)
{
    Lanes x;
    std::memcpy(&x, bytes, sizeof x);
    // Signed, every byte from 0x80 up is below zero: one compare finds them and the controls.
    return (x < 0x20) & (x != '\t') & (x != '\n') & (x != '\r');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that may start a name, and those that may stand in one: every
// byte of a character beyond ASCII may, as any reader of a places file takes it.
constexpr ByteSet nameBytes(bool start)
{
    ByteSet set{};
    for (int byte = 0; byte < 256; ++byte)
        set[std::size_t(byte)] =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
            byte == ':' || byte >= 0x80 ||
            (!start && ((byte >= '0' && byte <= '9') || byte == '-' || byte == '.'));
    return set;
}

constexpr ByteSet NameStarts = nameBytes(true);
constexpr ByteSet NameBytes = nameBytes(false);

// The lanes of `x` from `low` to `high`, as unsigned bytes: moved so that `low`
// becomes the lowest signed byte, the range is told by one signed compare.
template <unsigned char Low, unsigned char High> Lanes inRange(Lanes x)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const Lanes moved = Lanes(Bytes(x) + static_cast<unsigned char>(0x80 - Low));
    return moved < static_cast<signed char>(High - Low + 1 - 0x80);
}

// The lanes of the sixteen bytes at `bytes` that NameBytes does not hold.
Lanes nameEndsOfSixteen(const char *bytes)
{
    Lanes x;
    std::memcpy(&x, bytes, sizeof x);
    // Signed, every byte from 0x80 up is below zero.
    const Lanes name = inRange<'a', 'z'>(x | 0x20) | inRange<'0', ':'>(x) | inRange<'-', '.'>(x) |
                       (x == '_') | (x < 0);
    return ~name;
}

bool isXmlCharacter(std::uint32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

int digitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// How much of a document is checked for its characters at a time: little
// enough to stay in the processor's nearest caches while its markup is read.
constexpr std::size_t CheckedBlock = 16384;

// How many end tags of elements opened before it a part keeps at most: as many
// as the elements open where it starts, in any file a person keeps. A part of
// end tags alone, which would otherwise keep one for every four bytes, stops
// there and leaves the rest to the reading before it.
constexpr std::size_t MostUnknownCloses = 4096;

// One pass over a document, front to back, with the elements still open on a
// stack: nothing is read twice and no tree is built. Parts of it further on
// may be read at the same time on threads of their own, each by a reader of
// its own, and taken in turn when this reading comes to where they start.
class Reader
{
public:
    // A reader of the whole of `xml`, or of the part of it from `from` (never
    // the document's first byte) up to `until`.
    Reader(std::string_view xml, std::string_view what, std::string_view outermostName,
           const std::function<bool(const XmlElement &)> &choose, std::size_t from = 0,
           std::size_t until = std::string_view::npos)
        : xml_(xml), what_(what), outermostName_(outermostName), choose_(choose),
          until_(std::min(until, xml.size())), from_(from)
    {}

    // Starts reading the parts of the document that begin at `starts`, a '<'
    // each, each up to the next; the last up to the last end tag, where the
    // root most likely closes. Those not in order are left out, and so are
    // all from one that cannot be given a thread.
    void startParts(const std::vector<std::size_t> &starts)
    {
        if (starts.empty())
            return;
        const std::size_t last = xml_.rfind("</");
        std::vector<std::size_t> bounds;
        for (const std::size_t start : starts) {
            if (start > (bounds.empty() ? 0 : bounds.back()) && start < last && xml_[start] == '<')
                bounds.push_back(start);
        }
        if (bounds.empty() || last == std::string_view::npos)
            return;
        bounds.push_back(last);
        for (std::size_t part = 0; part + 1 < bounds.size(); ++part) {
            parts_.push_back(std::make_unique<Reader>(xml_, what_, outermostName_, choose_,
                                                      bounds[part], bounds[part + 1]));
        }
        for (const std::unique_ptr<Reader> &part : parts_) {
            try {
                threads_.emplace_back([&reader = *part] { reader.readPart(); });
            } catch (const std::system_error &) {
                // No thread for it: this reading reads what it would have.
                parts_.resize(threads_.size());
                break;
            }
        }
        until_ = parts_.empty() ? xml_.size() : parts_.front()->from_;
    }

    XmlOutline read()
    {
        checkAhead();
        if (at("\xEF\xBB\xBF"))
            i_ = 3;
        if (at("<?xml") && i_ + 5 < xml_.size() && isBlank(xml_[i_ + 5]))
            declaration();
        bool doctypeSeen = false;
        bool rootSeen = false;
        for (;;) {
            markupEnd_ = i_;
            blanks();
            if (i_ == xml_.size())
                break;
            if (xml_[i_] != '<')
                fail("text outside the root element", i_);
            if (at("<!--"))
                comment();
            else if (at("<?"))
                instruction();
            else if (at("<!DOCTYPE") && !doctypeSeen && !rootSeen)
                doctypeSeen = doctype();
            else if (at("<!"))
                fail("a declaration out of place", i_);
            else if (rootSeen)
                fail("markup after the root element", i_);
            else
                rootSeen = element();
        }
        if (!rootSeen)
            fail("no root element", i_);
        checkCharacters(checked_, xml_.size());
        return std::move(outline_);
    }

private:
    [[noreturn]] void fail(std::string_view why, std::size_t at) const
    {
        throw Error(std::string(what_) + " is not well-formed XML (" + std::string(why) +
                    " at byte " + std::to_string(at) + ")");
    }

    // Whether the bytes from here are `text`; a literal, compared without a call.
    template <std::size_t Size> bool at(const char (&text)[Size]) const
    {
        return xml_.size() - i_ >= Size - 1 && std::memcmp(xml_.data() + i_, text, Size - 1) == 0;
    }

    // Checks the characters of the next block of the document once the
    // reading has come to it, so that the scans of the markup look for their
    // own marks alone, and find the bytes in the cache still. A bad character
    // fails the document before any fault of the markup in its block; one
    // further on, wherever the reading stops.
    void checkAhead()
    {
        if (i_ >= checked_)
            checked_ = checkCharacters(checked_, std::min(until_, i_ + CheckedBlock));
    }

    // Throws unless every character that starts from `from` to `to` is UTF-8
    // and one XML holds; returns just after the last of them.
    std::size_t checkCharacters(std::size_t from, std::size_t to) const
    {
        const char *const data = xml_.data();
        std::size_t i = from;
        while (i < to) {
            // Sixty-four bytes are asked at once, nearly all of a places file
            // plain: what is not is found again byte by byte.
            constexpr std::size_t Block = 4 * Sixteen;
            for (; to - i >= Block; i += Block) {
                const Lanes unplain = unplainOfSixteen(data + i) | unplainOfSixteen(data + i + 16) |
                                      unplainOfSixteen(data + i + 32) |
                                      unplainOfSixteen(data + i + 48);
                if (firstLaneSet(unplain) < Sixteen)
                    break;
            }
            while (i < to && isPlain(data[i]))
                ++i;
            if (i < to)
                i = characterEnd(i);
        }
        return i;
    }

    static bool isPlain(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte < 0x80) || byte == '\t' || byte == '\n' || byte == '\r';
    }

    // Just after the character that starts at `i`, a byte that is not plain.
    std::size_t characterEnd(std::size_t i) const
    {
        const std::size_t from = i;
        const std::optional<char32_t> c = nextUtf8CodePoint(xml_, i);
        if (!c)
            throw Error(std::string(what_) + " is not UTF-8 at byte " + std::to_string(from));
        if (!isXmlCharacter(*c))
            throw Error(std::string(what_) + " holds a character XML cannot hold at byte " +
                        std::to_string(from));
        return i;
    }

    // The first byte from `i` on that is one of `Marks`; the size when none is.
    template <char... Marks> std::size_t markFrom(std::size_t i) const
    {
        const char *const data = xml_.data();
        const std::size_t size = xml_.size();
        for (; size - i >= Sixteen; i += Sixteen) {
            const std::size_t offset = firstLaneSet(marksOfSixteen<Marks...>(data + i));
            if (offset < Sixteen)
                return i + offset;
        }
        while (i < size && ((data[i] != Marks) && ...))
            ++i;
        return i;
    }

    // Passes characters up to the next of `Marks`, or the end.
    template <char... Marks> void pass() { i_ = markFrom<Marks...>(i_); }

    std::size_t blanksFrom(std::size_t i) const
    {
        while (i < xml_.size() && isBlank(xml_[i]))
            ++i;
        return i;
    }

    bool blanks()
    {
        const std::size_t from = i_;
        i_ = blanksFrom(from);
        return i_ > from;
    }

    // The end of the name that starts at `i`; `i` when none does.
    std::size_t nameEnd(std::size_t i) const
    {
        const char *const data = xml_.data();
        const std::size_t size = xml_.size();
        if (i == size || !NameStarts[static_cast<unsigned char>(data[i])])
            return i;
        for (++i; size - i >= Sixteen; i += Sixteen) {
            const std::size_t offset = firstLaneSet(nameEndsOfSixteen(data + i));
            if (offset < Sixteen)
                return i + offset;
        }
        while (i < size && NameBytes[static_cast<unsigned char>(data[i])])
            ++i;
        return i;
    }

    // Passes the name that starts here; empty, passing nothing, when none does.
    std::string_view name()
    {
        const std::size_t from = i_;
        i_ = nameEnd(from);
        return xml_.substr(from, i_ - from);
    }

    // Whether the bytes from `i` on start with `name`, the name of a tag before `i`.
    bool startsWithName(std::size_t i, std::string_view name) const
    {
        const char *const data = xml_.data();
        if (xml_.size() - i < Sixteen || name.size() >= Sixteen)
            return xml_.size() - i >= name.size() &&
                   std::memcmp(data + i, name.data(), name.size()) == 0;
        // Nearly every name is short: sixteen bytes of each are compared at
        // once, the name's own readable as it stands before `i`.
        Lanes here;
        Lanes named;
        std::memcpy(&here, data + i, sizeof here);
        std::memcpy(&named, name.data(), sizeof named);
        return firstLaneSet(here != named) >= name.size();
    }

    bool isOutermostName(std::string_view name) const
    {
        return name.size() == outermostName_.size() && name[0] == outermostName_[0] &&
               name == outermostName_;
    }

    // Passes "&name;", "&#digits;" or "&#xhex;", setting `seen`.
    void reference(bool &seen)
    {
        const std::size_t from = i_++;
        if (at("#")) {
            ++i_;
            const bool hex = at("x");
            if (hex)
                ++i_;
            std::uint32_t value = 0;
            const std::size_t digits = i_;
            for (int digit; i_ < xml_.size() && (digit = digitValue(xml_[i_], hex)) >= 0; ++i_)
                value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + std::uint32_t(digit),
                                                0x110000);
            if (i_ == digits || !at(";") || !isXmlCharacter(value))
                fail("a character reference to no character XML holds", from);
        } else if (name().empty() || !at(";")) {
            fail("a '&' that starts no reference", from);
        }
        ++i_;
        seen = true;
    }

    // Passes a quoted literal of the doctype or the declaration.
    void literal(std::size_t markup)
    {
        const char quote = xml_[i_++];
        if (quote == '\'')
            pass<'\''>();
        else
            pass<'"'>();
        if (i_ == xml_.size())
            fail("a quoted value not closed", markup);
        ++i_;
    }

    void comment()
    {
        const std::size_t from = i_;
        i_ += 4;
        for (;;) {
            pass<'-'>();
            if (i_ == xml_.size())
                fail("a comment not closed", from);
            if (at("-->")) {
                i_ += 3;
                return;
            }
            if (at("--"))
                fail("\"--\" inside a comment", i_);
            ++i_;
        }
    }

    void instruction()
    {
        const std::size_t from = i_;
        i_ += 2;
        const std::string_view target = name();
        if (target.empty())
            fail("a processing instruction without a name", from);
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            fail("an XML declaration out of place", from);
        if (!blanks() && !at("?>"))
            fail("a processing instruction's name run on", from);
        passBeyond<'?'>("?>", "a processing instruction not closed", from);
    }

    void cdata()
    {
        const std::size_t from = i_;
        i_ += 9;
        passBeyond<']'>("]]>", "a CDATA section not closed", from);
    }

    // Passes characters up to just after `close`, whose first byte is `Mark`; `unclosed` says what
    // fails at the end of the bytes.
    template <char Mark, std::size_t Size>
    void passBeyond(const char (&close)[Size], std::string_view unclosed, std::size_t from)
    {
        for (;;) {
            pass<Mark>();
            if (i_ == xml_.size())
                fail(unclosed, from);
            if (at(close)) {
                i_ += Size - 1;
                return;
            }
            ++i_;
        }
    }

    // The XML declaration: name="value" pairs, whatever their names.
    void declaration()
    {
        const std::size_t from = i_;
        i_ += 5;
        for (;;) {
            const bool blank = blanks();
            if (at("?>")) {
                i_ += 2;
                return;
            }
            if (!blank || name().empty())
                fail("an XML declaration that cannot be read", from);
            blanks();
            if (!at("="))
                fail("an XML declaration that cannot be read", from);
            ++i_;
            blanks();
            if (!at("\"") && !at("'"))
                fail("an XML declaration that cannot be read", from);
            literal(from);
        }
    }

    // Passes the doctype: its name, external identifier and internal subset,
    // whose declarations are passed over as quoted literals and other bytes.
    // True, for the one doctype a document may have.
    bool doctype()
    {
        const std::size_t from = i_;
        i_ += 9;
        if (!blanks() || name().empty())
            fail("a doctype without a name", from);
        for (;;) {
            blanks();
            if (i_ == xml_.size())
                fail("a doctype not closed", from);
            if (at(">")) {
                ++i_;
                return true;
            }
            if (at("\"") || at("'")) {
                literal(from);
            } else if (at("[")) {
                ++i_;
                internalSubset(from);
                blanks();
                if (!at(">"))
                    fail("a doctype not closed", from);
                ++i_;
                return true;
            } else if (name().empty()) {
                fail("a doctype that cannot be read", i_);
            }
        }
    }

    void internalSubset(std::size_t doctype)
    {
        for (;;) {
            blanks();
            if (i_ == xml_.size())
                fail("a doctype not closed", doctype);
            if (at("]")) {
                ++i_;
                return;
            }
            if (at("%")) {
                const std::size_t from = i_++;
                if (name().empty() || !at(";"))
                    fail("a parameter entity reference that cannot be read", from);
                ++i_;
            } else if (at("<!--")) {
                comment();
            } else if (at("<?")) {
                instruction();
            } else if (at("<!") && !at("<![")) {
                markupDeclaration();
            } else {
                fail("markup a doctype cannot hold", i_);
            }
        }
    }

    void markupDeclaration()
    {
        const std::size_t from = i_;
        i_ += 2;
        if (name().empty())
            fail("a declaration without a name", from);
        for (;;) {
            pass<'"', '\'', '<', '>'>();
            if (i_ == xml_.size())
                fail("a declaration not closed", from);
            if (at("<"))
                fail("markup inside a declaration", i_);
            if (at(">")) {
                ++i_;
                return;
            }
            literal(from);
        }
    }

    // Passes a quoted attribute value; false, passing nothing, when no quote is here.
    bool attributeValue(XmlElement &element)
    {
        if (!at("\"") && !at("'"))
            return false;
        const std::size_t from = i_;
        const char quote = xml_[i_++];
        for (;;) {
            if (quote == '\'')
                pass<'\'', '<', '&'>();
            else
                pass<'"', '<', '&'>();
            if (i_ == xml_.size())
                fail("an attribute value not closed", from);
            if (xml_[i_] == quote) {
                ++i_;
                return true;
            }
            if (at("<"))
                fail("'<' in an attribute value", i_);
            reference(element.references);
        }
    }

    // Passes the root element and all it holds, its elements read one after
    // the other. True, for the one root a document has.
    bool element()
    {
        startTag();
        contents();
        return true;
    }

    // Reads what the open elements hold until the last of them closes, or, in
    // a part, until the reading comes to the part's end.
    void contents()
    {
        while (!open_.empty()) {
            checkAhead();
            pass<'<', '&', ']'>();
            if (i_ >= until_) {
                if (until_ == xml_.size())
                    fail("an element not closed", open_.back().start);
                if (isPart())
                    return;
                takeParts();
                continue;
            }
            switch (xml_[i_]) {
            case '<':
                markup();
                break;
            case '&':
                reference(open_.back().references);
                break;
            default:
                if (at("]]>"))
                    fail("\"]]>\" in character data", i_);
                ++i_;
            }
        }
    }

    bool isPart() const { return from_ != 0; }

    // Reads this part, from `from_`, as the contents of elements opened before
    // it that it does not know; a fault ends it, kept to be thrown should the
    // part be taken. An untaken part's fault is no fault of the document's.
    void readPart()
    {
        i_ = markupEnd_ = checked_ = from_;
        open_.emplace_back();
        try {
            contents();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    // Takes, in turn, each part that starts just where the reading has come,
    // from between markup inside an element, and passes over those it has
    // gone past; only a part read as this reading would read it is taken.
    void takeParts()
    {
        while (taken_ < parts_.size() && parts_[taken_]->from_ <= i_) {
            Reader &part = *parts_[taken_];
            std::jthread &thread = threads_[taken_++];
            // A part read inside an element named outermostName_, or one that
            // closes the root, read what a part cannot know.
            if (part.from_ != i_ || openOutermost_ != 0)
                continue;
            thread.join();
            if (part.closes_.size() < open_.size())
                take(part);
        }
        until_ = taken_ < parts_.size() ? parts_[taken_]->from_ : xml_.size();
    }

    // Makes the reading of `part`, from here, this reading's own: the
    // elements it closed that were open here, each checked to be the one it
    // closed, its fault, the elements it left open, those it chose.
    void take(Reader &part)
    {
        const std::size_t from = part.from_;
        // What the part took for the end of the markup before it, where it began.
        const auto settle = [&](std::size_t &textBefore) {
            if (textBefore == from)
                textBefore = markupEnd_;
        };
        for (const XmlElement &close : part.closes_) {
            const XmlElement &element = open_.back();
            if (close.name != element.name)
                fail("an end tag that is not its element's", close.endTag);
            // Of an element open here, no more than this is ever asked: none is chosen.
            XmlElement &parent = open_[open_.size() - 2];
            parent.references = parent.references || element.references || close.references;
            open_.pop_back();
        }
        if (part.failure_)
            std::rethrow_exception(part.failure_);
        const XmlElement &level = part.open_.front();
        XmlElement &inner = open_.back();
        if (inner.firstChild == 0)
            inner.firstChild = level.firstChild;
        inner.references = inner.references || level.references;
        for (std::size_t at = 1; at < part.open_.size(); ++at) {
            open_.push_back(part.open_[at]);
            settle(open_.back().textBefore);
        }
        if (part.unsettled_) {
            settle(part.unsettled_->textBefore);
            if (choose_(*part.unsettled_))
                outline_.chosen.push_back(*part.unsettled_);
        }
        outline_.chosen.insert(outline_.chosen.end(), part.outline_.chosen.begin(),
                               part.outline_.chosen.end());
        // The part checked from its start on, this reading up to where its last scan began.
        if (checked_ < from)
            checked_ = checkCharacters(checked_, from);
        checked_ = std::max(checked_, part.checked_);
        openOutermost_ += part.openOutermost_;
        outline_.elements += part.outline_.elements;
        markupEnd_ = part.markupEnd_;
        i_ = part.i_;
    }

    void markup()
    {
        // Told apart by the byte after the '<': nearly all markup is tags.
        const char kind = i_ + 1 < xml_.size() ? xml_[i_ + 1] : '\0';
        if (kind == '/') {
            endTag();
            return;
        }
        if (open_.back().firstChild == 0)
            open_.back().firstChild = i_;
        if (kind != '!' && kind != '?')
            startTag();
        else if (at("<!--"))
            comment();
        else if (at("<![CDATA["))
            cdata();
        else if (kind == '?')
            instruction();
        else
            fail("a declaration inside an element", i_);
        markupEnd_ = i_;
    }

    // Reads the start tag here, its place held in a local while its names and
    // values are passed, where no store to an element can make the compiler
    // read it from memory again.
    void startTag()
    {
        const char *const data = xml_.data();
        const std::size_t size = xml_.size();
        XmlElement element;
        element.start = i_;
        element.textBefore = markupEnd_;
        std::size_t i = nameEnd(i_ + 1);
        element.name = xml_.substr(element.start + 1, i - element.start - 1);
        if (element.name.empty())
            fail("markup that is no tag", element.start);
        const bool root = open_.empty();
        for (;;) {
            const std::size_t blank = i;
            i = blanksFrom(i);
            if (i < size && data[i] == '>') {
                ++i;
                break;
            }
            if (size - i >= 2 && data[i] == '/' && data[i + 1] == '>') {
                i += 2;
                element.empty = true;
                break;
            }
            if (i == size)
                fail("a start tag not closed", element.start);
            const std::size_t from = i;
            i = nameEnd(i);
            if (blank == from || i == from)
                fail("a start tag that cannot be read", from);
            const std::string_view attribute = xml_.substr(from, i - from);
            i = blanksFrom(i);
            if (i == size || data[i] != '=')
                fail("an attribute without a value", from);
            i_ = blanksFrom(i + 1);
            if (!attributeValue(element))
                fail("an attribute value without quotes", from);
            i = i_;
            if (root)
                outline_.rootAttributes.push_back(attribute);
        }
        i_ = i;
        markupEnd_ = i;
        element.startTagEnd = i;
        ++outline_.elements;
        const bool outermostName = isOutermostName(element.name);
        if (element.empty) {
            element.endTag = i - 2;
            element.end = i;
            element.textBeforeEndTag = element.endTag;
            element.firstChild = element.endTag;
            closed(root ? nullptr : &open_.back(), element, outermostName);
        } else {
            if (outermostName)
                ++openOutermost_;
            open_.push_back(element);
        }
    }

    // Reads the end tag here, which closes the innermost open element.
    void endTag()
    {
        const char *const data = xml_.data();
        const std::size_t size = xml_.size();
        XmlElement &element = open_.back();
        if (element.name.empty()) [[unlikely]] {
            closeUnknown();
            return;
        }
        const std::size_t from = i_;
        const std::string_view name = element.name;
        std::size_t i = from + 2;
        if (!startsWithName(i, name) ||
            (size - i > name.size() &&
             NameBytes[static_cast<unsigned char>(data[i + name.size()])]))
            fail("an end tag that is not its element's", from);
        i = blanksFrom(i + name.size());
        if (i == size || data[i] != '>')
            fail("an end tag not closed", from);
        ++i;
        element.endTag = from;
        element.end = i;
        element.textBeforeEndTag = markupEnd_;
        if (element.firstChild == 0)
            element.firstChild = from;
        i_ = i;
        markupEnd_ = i;
        const bool outermostName = isOutermostName(name);
        if (outermostName)
            --openOutermost_;
        closed(open_.size() == 1 ? nullptr : &open_[open_.size() - 2], element, outermostName);
        open_.pop_back();
    }

    // Reads the end tag here, in a part, of an element opened before the part
    // began: whether it is that element's own is told when the part is taken,
    // so its name is kept for then, with whether a reference stood in it.
    void closeUnknown()
    {
        XmlElement &level = open_.back();
        const std::size_t from = i_;
        std::size_t i = nameEnd(from + 2);
        XmlElement &close = closes_.emplace_back();
        close.name = xml_.substr(from + 2, i - from - 2);
        close.endTag = from;
        close.references = level.references;
        level = XmlElement();
        i = blanksFrom(i);
        if (i == xml_.size() || xml_[i] != '>')
            fail("an end tag not closed", from);
        i_ = i + 1;
        markupEnd_ = i_;
        if (closes_.size() == MostUnknownCloses)
            until_ = i_;
    }

    // Takes `element`, just read whole inside `parent`, the root when there is
    // none; `outermostName` when it is named so.
    void closed(XmlElement *parent, const XmlElement &element, bool outermostName)
    {
        if (parent)
            parent->references = parent->references || element.references;
        else
            outline_.root = element;
        if (openOutermost_ != 0 || !outermostName)
            return;
        // Not all of the first of a part is known before the part is taken.
        if (isPart() && element.textBefore == from_)
            unsettled_ = element;
        else if (choose_(element))
            outline_.chosen.push_back(element);
    }

    std::string_view xml_;
    std::string_view what_;
    std::string_view outermostName_;
    const std::function<bool(const XmlElement &)> &choose_;
    std::size_t i_ = 0;
    std::size_t until_;         // where the contents are handed over: a part's start or end
    std::size_t checked_ = 0;   // the characters before it are checked
    std::size_t markupEnd_ = 0; // where the character data after the last markup begins
    // In a part, the first stands for the elements opened before it, of
    // which the part knows no more than what it reads inside them.
    std::vector<XmlElement> open_;
    std::size_t openOutermost_ = 0; // how many of open_ are named outermostName_
    XmlOutline outline_;

    // A part's own.
    std::size_t from_;                    // where it starts; 0 for the whole
    std::vector<XmlElement> closes_;      // the end tags of elements opened before it, in turn
    std::optional<XmlElement> unsettled_; // its first element, when it is to be chosen from
    std::exception_ptr failure_;

    // The reading of the whole document's.
    std::vector<std::unique_ptr<Reader>> parts_;
    std::size_t taken_ = 0;             // the parts taken or passed over
    std::vector<std::jthread> threads_; // last, so that every part's reading ends before it goes
};

// How large a part of a document must be at least for a thread of its own to
// be worth its start.
constexpr std::size_t SmallestPart = std::size_t(1) << 20;
constexpr std::size_t MostParts = 8;

// Where a document is best split to be read on several threads: at the first
// element named `outermostName` from each of evenly spaced places on, as such
// elements are many and none stands inside another.
std::vector<std::size_t> partStarts(std::string_view xml, std::string_view outermostName)
{
    std::vector<std::size_t> starts;
    // Before the processors are counted, which takes a file's read.
    if (outermostName.empty() || xml.size() < 2 * SmallestPart)
        return starts;
    const std::size_t parts = std::min(
        {std::size_t(std::thread::hardware_concurrency()), xml.size() / SmallestPart, MostParts});
    const std::string tag = "<" + std::string(outermostName);
    const auto ends = [&](std::size_t after) {
        return after < xml.size() &&
               (isBlank(xml[after]) || xml[after] == '>' || xml[after] == '/');
    };
    for (std::size_t part = 1; part < parts; ++part) {
        std::size_t at = xml.find(tag, part * (xml.size() / parts));
        while (at != std::string_view::npos && !ends(at + tag.size()))
            at = xml.find(tag, at + 1);
        if (at == std::string_view::npos)
            break;
        starts.push_back(at);
    }
    return starts;
}

} // namespace

XmlOutline xmlOutline(std::string_view xml, std::string_view what, std::string_view outermostName,
                      const std::function<bool(const XmlElement &)> &choose)
{
    return xmlOutlineInParts(xml, what, outermostName, choose, partStarts(xml, outermostName));
}

XmlOutline xmlOutlineInParts(std::string_view xml, std::string_view what,
                             std::string_view outermostName,
                             const std::function<bool(const XmlElement &)> &choose,
                             const std::vector<std::size_t> &starts)
{
    Reader reader(xml, what, outermostName, choose);
    reader.startParts(starts);
    return reader.read();
}

} // namespace platform::detail
