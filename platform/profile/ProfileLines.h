#pragma once

#include "platform/Ascii.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// The line model that the profile reader and the profile editor share; not part
// of the platform's interface. Lines end in LF, CRLF or a lone CR, as the Windows
// profile functions read them: CR CR LF is a line end and then an empty line.
namespace platform::profile_text {

inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The blanks of a profile file: space, tab and vertical tab, which the Windows
// profile functions pass over alike around names and values. Not the blanks of a
// command line, where a vertical tab is part of a word.
constexpr bool isProfileBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

// `text` without the profile blanks at either end.
constexpr std::string_view trimmedProfileBlanks(std::string_view text)
{
    return trimmedBy(text, isProfileBlank);
}

enum class LineKind { Blank, Comment, Section, Key, Junk };

// One line of a profile text. Offsets are into the whole text; `contentEnd`
// excludes the line end ("\n", "\r\n", "\r" or nothing on a last line without one).
struct Line
{
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    // A line end follows and is whole: a CR that ends the text may still be the
    // first half of a CRLF, so a line of a text that goes on may not be done.
    bool ended = false;
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // raw value, trimmed, quotes still on
};

// A key line's parts, as lineAt tells them: its name and its raw value, both
// trimmed, quotes still on.
struct KeyLine
{
    std::string_view name;
    std::string_view value;
};

constexpr bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// A value that one pair of matching quotes surrounds.
constexpr bool hasOuterQuotes(std::string_view value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
}

// The line that starts at `begin` and ends after the next line end, or at the end
// of `text`.
Line lineAt(std::string_view text, std::size_t begin);

// The start of the line after the one that holds `from`; npos when no line end
// follows `from` in `text`.
std::size_t nextLineStart(std::string_view text, std::size_t from);

// From the line start `position`, the key lines of `text` up to the first line
// whose first non-blank character is '[' (a section header), appended to `keys`
// in order: the lines that lineAt tells are keys, split as it splits them, at a
// cost of about one memchr a line. Returns where that header line starts;
// text.size() when there is none.
std::size_t appendKeyLines(std::string_view text, std::size_t position, std::vector<KeyLine> &keys);

// Where the text proper starts: after a UTF-8 byte-order mark, if any.
std::size_t textStart(std::string_view text);

// From the line start `position`, the start of the next line whose first
// non-blank character is '[' and that may name `section`: it does, or `text` ends
// before that can be told. Only such a line can start the section, so the lines
// in between, other sections' headers among them, are passed over at the speed
// of memchr. Returns npos when `text` holds none; `tail` is then the start of the
// last line if that line, still unfinished, could become one (it holds only
// blanks so far), else npos.
std::size_t nextSectionLine(std::string_view text, std::size_t position, std::string_view section,
                            std::size_t &tail);

// nextSectionLine for a line that may name any of `sections`.
std::size_t nextSectionLine(std::string_view text, std::size_t position,
                            std::span<const std::string_view> sections, std::size_t &tail);

// From the line start `position`, the start of the next line whose first
// non-blank character is '[': a section header, found as nextSectionLine finds
// one, `tail` set as it sets it.
std::size_t nextHeaderLine(std::string_view text, std::size_t position, std::size_t &tail);

// From the line start `position` inside a section, the start of the next line
// that may be a section header or a line of `key`: its first non-blank character
// is '[', or it starts with `key` and an '=' after blanks, or `text` ends before
// that can be told. The section's other lines are passed over by those first
// characters, without splitting them. Returns npos when `text` holds none;
// `tail` is then `position` if that is the end of `text`, else npos (the rest of
// `text` is of a line that cannot matter).
std::size_t nextKeyLine(std::string_view text, std::size_t position, std::string_view key,
                        std::size_t &tail);

} // namespace platform::profile_text
