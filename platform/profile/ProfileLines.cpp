#include "platform/profile/ProfileLines.h"

#include "platform/Ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::profile_text {

namespace {

void classify(Line &line, std::string_view content)
{
    const std::string_view text = trimmedProfileBlanks(content);
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        // Whatever follows the closing bracket is ignored; a line that never
        // closes its bracket names the section to its end.
        line.kind = LineKind::Section;
        line.name = trimmedProfileBlanks(text.substr(1, text.find(']', 1) - 1));
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trimmedProfileBlanks(text.substr(0, equals));
        line.value = trimmedProfileBlanks(text.substr(equals + 1));
    } else {
        line.kind = LineKind::Junk;
    }
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The first CR or LF at or after `from`; npos when there is none. Two memchr
// runs, the second only up to the LF, keep a search over long lines fast; they
// go a window at a time, so that in a text of lone CRs each line's search stops
// near its end instead of running for an LF to the end of the text.
std::size_t findLineEnd(std::string_view text, std::size_t from)
{
    constexpr std::size_t Window = 4096;
    const char *data = text.data();
    for (std::size_t start = from; start < text.size(); start += Window) {
        const std::size_t size = std::min(Window, text.size() - start);
        const auto *lf = static_cast<const char *>(std::memchr(data + start, '\n', size));
        const std::size_t before = lf ? std::size_t(lf - (data + start)) : size;
        if (const auto *cr = static_cast<const char *>(std::memchr(data + start, '\r', before)))
            return std::size_t(cr - data);
        if (lf)
            return std::size_t(lf - data);
    }
    return std::string_view::npos;
}

// The length of the line end at `at`: 2 for CRLF, else 1.
std::size_t lineEndLength(std::string_view text, std::size_t at)
{
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// Where the blanks at and after `i` end; text.size() when they reach its end.
std::size_t pastBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && isProfileBlank(text[i]))
        ++i;
    return i;
}

// False when the text at `i` is certainly not `name`, letter case aside,
// followed after blanks by the end of the text or a byte that `ends` takes;
// true when it may be, also when `text` ends before that can be told.
template <typename Ends>
bool mayBeNamed(std::string_view text, std::size_t i, std::string_view name, Ends ends)
{
    // Compared as far as the text goes: a difference there is certain, also in
    // a piece of the text that ends inside the name.
    const std::size_t compared = std::min(text.size() - i, name.size());
    for (std::size_t k = 0; k < compared; ++k)
        if (lowerAscii(text[i + k]) != lowerAscii(name[k]))
            return false;
    if (compared < name.size())
        return true;
    i = pastBlanks(text, i + name.size());
    return i >= text.size() || ends(text[i]);
}

// Where the name starts on the line starting at `lineStart`, whose first
// non-blank character is '['.
std::size_t headerNameStart(std::string_view text, std::size_t lineStart)
{
    return pastBlanks(text, pastBlanks(text, lineStart) + 1);
}

bool endsSectionName(char c)
{
    return c == ']' || isLineEnd(c);
}

// The bytes that may start one of `names`, in either letter case; every byte
// when one of them is empty (it may be followed by anything). A set of bits, so
// that making one for a short search costs next to nothing.
class NameStarts
{
public:
    explicit NameStarts(std::span<const std::string_view> names)
    {
        for (const std::string_view name : names) {
            if (name.empty()) {
                bits_.fill(~std::uint64_t(0));
                return;
            }
            add(lowerAscii(name.front()));
            add(upperAscii(name.front()));
        }
    }
    bool mayStart(char c) const
    {
        const auto byte = static_cast<unsigned char>(c);
        return (bits_[byte / 64] >> (byte % 64)) & 1;
    }

private:
    void add(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        bits_[byte / 64] |= std::uint64_t(1) << (byte % 64);
    }

    std::array<std::uint64_t, 4> bits_{};
};

// False when the line starting at `lineStart` is certainly neither a section
// header nor a line of `key`; true when it may be either, also when `text` ends
// before that can be told.
bool mayHeadOrHoldKey(std::string_view text, std::size_t lineStart, std::string_view key)
{
    const std::size_t i = pastBlanks(text, lineStart);
    if (i >= text.size() || text[i] == '[')
        return true;
    return mayBeNamed(text, i, key, [](char c) { return c == '='; });
}

// nextSectionLine with the test of a header line's name left to `mayBeWanted`,
// which gets the start of a line whose first non-blank character is '['.
template <typename MayBeWanted>
std::size_t nextBracketLine(std::string_view text, std::size_t position, MayBeWanted mayBeWanted,
                            std::size_t &tail)
{
    const char *data = text.data();
    const char *end = data + text.size();
    const char *from = data + position; // where the search for '[' goes on
    const char *knownLineStart = from;
    while (from < end) {
        const auto *bracket = static_cast<const char *>(std::memchr(from, '[', end - from));
        const char *lineStart = bracket ? bracket : end;
        while (lineStart > from && isProfileBlank(lineStart[-1]))
            --lineStart;
        const bool onlyBlanks = lineStart == knownLineStart || isLineEnd(lineStart[-1]);
        if (!bracket) {
            tail = onlyBlanks ? std::size_t(lineStart - data) : std::string_view::npos;
            return std::string_view::npos;
        }
        if (onlyBlanks) {
            if (mayBeWanted(std::size_t(lineStart - data)))
                return std::size_t(lineStart - data);
            // An unwanted section's header. The search for '[' goes on right after
            // its bracket, without looking for the line's end: a later '[' is
            // taken only when a line end or the known line start is before it.
            from = bracket + 1;
            continue;
        }
        const std::size_t next = nextLineStart(text, std::size_t(bracket - data));
        if (next == std::string_view::npos) {
            tail = std::string_view::npos;
            return std::string_view::npos;
        }
        from = knownLineStart = data + next;
    }
    tail = from == knownLineStart ? std::size_t(from - data) : std::string_view::npos;
    return std::string_view::npos;
}

} // namespace

Line lineAt(std::string_view text, std::size_t begin)
{
    Line line;
    line.begin = begin;
    const std::size_t lineEnd = findLineEnd(text, begin);
    line.contentEnd = lineEnd == std::string_view::npos ? text.size() : lineEnd;
    line.end =
        lineEnd == std::string_view::npos ? text.size() : lineEnd + lineEndLength(text, lineEnd);
    line.ended =
        lineEnd != std::string_view::npos && (text[lineEnd] == '\n' || lineEnd + 1 < text.size());
    classify(line, text.substr(line.begin, line.contentEnd - line.begin));
    return line;
}

std::size_t nextLineStart(std::string_view text, std::size_t from)
{
    const std::size_t lineEnd = findLineEnd(text, from);
    return lineEnd == std::string_view::npos ? lineEnd : lineEnd + lineEndLength(text, lineEnd);
}

std::size_t appendKeyLines(std::string_view text, std::size_t position, std::vector<KeyLine> &keys)
{
    const char *const data = text.data();
    const char *const end = data + text.size();
    const auto find = [end](const char *from, char c) {
        const auto *found =
            static_cast<const char *>(std::memchr(from, c, std::size_t(end - from)));
        return found ? found : end;
    };
    // A line ends at the next LF or CR. Each is looked for again only once the
    // lines have passed it, so that a text without CRs (or without LFs) costs
    // one search of it, not one a line.
    const char *lf = find(data + position, '\n');
    const char *cr = find(data + position, '\r');
    for (const char *line = data + position; line < end;) {
        const char *first = line;
        while (first < end && isProfileBlank(*first))
            ++first;
        if (lf < first)
            lf = find(first, '\n');
        if (cr < first)
            cr = find(first, '\r');
        const char *const contentEnd = std::min(lf, cr);
        if (first < contentEnd && *first == '[')
            return std::size_t(line - data);
        if (first < contentEnd && *first != ';') {
            // Byte by byte: a key is short, and a memchr costs more than it saves.
            const char *equals = first;
            while (equals < contentEnd && *equals != '=')
                ++equals;
            if (equals < contentEnd) {
                const char *nameEnd = equals;
                while (nameEnd > first && isProfileBlank(nameEnd[-1]))
                    --nameEnd;
                const char *value = equals + 1;
                while (value < contentEnd && isProfileBlank(*value))
                    ++value;
                const char *valueEnd = contentEnd;
                while (valueEnd > value && isProfileBlank(valueEnd[-1]))
                    --valueEnd;
                keys.push_back({{first, std::size_t(nameEnd - first)},
                                {value, std::size_t(valueEnd - value)}});
            }
        }
        line = contentEnd == end ? end
                                 : contentEnd + lineEndLength(text, std::size_t(contentEnd - data));
    }
    return text.size();
}

std::size_t textStart(std::string_view text)
{
    return text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

std::size_t nextSectionLine(std::string_view text, std::size_t position, std::string_view section,
                            std::size_t &tail)
{
    return nextSectionLine(text, position, std::span(&section, 1), tail);
}

std::size_t nextSectionLine(std::string_view text, std::size_t position,
                            std::span<const std::string_view> sections, std::size_t &tail)
{
    // Other sections' headers are passed over by a name's first byte alone
    // where they can: a search through a large file meets every one of them.
    const NameStarts starts(sections);
    return nextBracketLine(
        text, position,
        [&](std::size_t lineStart) {
            const std::size_t name = headerNameStart(text, lineStart);
            if (name < text.size() && !starts.mayStart(text[name]))
                return false;
            return std::any_of(sections.begin(), sections.end(), [&](std::string_view section) {
                return mayBeNamed(text, name, section, endsSectionName);
            });
        },
        tail);
}

std::size_t nextHeaderLine(std::string_view text, std::size_t position, std::size_t &tail)
{
    return nextBracketLine(
        text, position, [](std::size_t) { return true; }, tail);
}

std::size_t nextKeyLine(std::string_view text, std::size_t position, std::string_view key,
                        std::size_t &tail)
{
    while (position < text.size()) {
        if (mayHeadOrHoldKey(text, position, key))
            return position;
        position = nextLineStart(text, position);
        if (position == std::string_view::npos) {
            tail = std::string_view::npos;
            return std::string_view::npos;
        }
    }
    tail = position;
    return std::string_view::npos;
}

} // namespace platform::profile_text
