#include "platform/profile/ProfileFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

enum class LineKind { Blank, Comment, Section, Key, Junk };

// One line of a profile text. Offsets are into the whole text; `contentEnd`
// excludes the line end ("\n", "\r\n" or nothing on a last line without one).
struct Line
{
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // raw value, trimmed, quotes still on
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool hasOuterQuotes(std::string_view value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
}

void classify(Line &line, std::string_view content)
{
    const std::string_view text = trimmed(content);
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        // Whatever follows the closing bracket is ignored; a line that opens a
        // section and never closes it names none and is junk.
        const std::size_t close = text.find(']');
        line.kind = close == std::string_view::npos ? LineKind::Junk : LineKind::Section;
        if (close != std::string_view::npos)
            line.name = trimmed(text.substr(1, close - 1));
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trimmed(text.substr(0, equals));
        line.value = trimmed(text.substr(equals + 1));
    } else {
        line.kind = LineKind::Junk;
    }
}

// The line that starts at `begin` and ends after the next LF, or at the end of `text`.
Line lineAt(std::string_view text, std::size_t begin)
{
    Line line;
    line.begin = begin;
    const std::size_t newline = text.find('\n', begin);
    line.end = newline == std::string_view::npos ? text.size() : newline + 1;
    line.contentEnd = newline == std::string_view::npos ? text.size() : newline;
    if (line.contentEnd > line.begin && text[line.contentEnd - 1] == '\r')
        --line.contentEnd;
    classify(line, text.substr(line.begin, line.contentEnd - line.begin));
    return line;
}

bool hasLineEnd(std::string_view text, std::size_t begin)
{
    return text.find('\n', begin) != std::string_view::npos;
}

std::size_t textStart(std::string_view text)
{
    return text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

// From the line start `position`, the start of the next line whose first
// non-blank character is '[': only such a line can be a section header, so the
// lines in between are passed over at the speed of memchr. Returns npos when
// `text` holds none; `tail` is then the start of the last line if that line,
// still unfinished, could become one (it holds only blanks so far), else npos.
std::size_t nextBracketLine(std::string_view text, std::size_t position, std::size_t &tail)
{
    const char *data = text.data();
    const char *end = data + text.size();
    while (position < text.size()) {
        const char *from = data + position;
        const auto *bracket = static_cast<const char *>(std::memchr(from, '[', end - from));
        const char *lineStart = bracket ? bracket : end;
        while (lineStart > from && isBlank(lineStart[-1]))
            --lineStart;
        const bool onlyBlanks = lineStart == from || lineStart[-1] == '\n';
        if (!bracket) {
            tail = onlyBlanks ? std::size_t(lineStart - data) : std::string_view::npos;
            return std::string_view::npos;
        }
        if (onlyBlanks)
            return std::size_t(lineStart - data);
        const std::size_t next = text.find('\n', std::size_t(bracket - data));
        if (next == std::string_view::npos) {
            tail = std::string_view::npos;
            return std::string_view::npos;
        }
        position = next + 1;
    }
    tail = position;
    return std::string_view::npos;
}

// False when the line starting at `lineStart`, whose first non-blank character
// is '[', certainly names another section than `section`; true when it may name
// it, also when `text` ends before that can be told. Lets the search pass over
// other headers without splitting their lines.
bool mayNameSection(std::string_view text, std::size_t lineStart, std::string_view section)
{
    std::size_t i = lineStart;
    while (isBlank(text[i]))
        ++i;
    ++i;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (text.size() - i < section.size())
        return true;
    if (!equalsIgnoringCase(text.substr(i, section.size()), section))
        return false;
    i += section.size();
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i >= text.size() || text[i] == ']';
}

std::string unquoted(std::string_view value)
{
    if (hasOuterQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Where `section` and `key` stand in a text. Only the first section of a name
// counts, as in the Windows functions: keys of a later duplicate are never seen,
// and writes go to the first one.
struct Location
{
    std::optional<Line> section; // the section's header line
    std::optional<Line> key;     // the key's first line in it
    Line lastKeyLine;            // last key line of the section, or its header
};

Location locate(std::string_view text, std::string_view section, std::string_view key)
{
    Location location;
    std::size_t position = textStart(text);
    std::size_t tail = 0;
    while (!location.section) {
        const std::size_t start = nextBracketLine(text, position, tail);
        if (start == std::string_view::npos)
            return location;
        if (!mayNameSection(text, start, section)) {
            const std::size_t newline = text.find('\n', start);
            if (newline == std::string_view::npos)
                return location;
            position = newline + 1;
            continue;
        }
        const Line line = lineAt(text, start);
        if (line.kind == LineKind::Section && equalsIgnoringCase(line.name, section)) {
            location.section = line;
            location.lastKeyLine = line;
        }
        position = line.end;
    }
    while (position < text.size()) {
        const Line line = lineAt(text, position);
        if (line.kind == LineKind::Section)
            break;
        if (line.kind == LineKind::Key) {
            location.lastKeyLine = line;
            if (!location.key && equalsIgnoringCase(line.name, key))
                location.key = line;
        }
        position = line.end;
    }
    return location;
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A section name or key the reader would find again as it is written. Blanks at
// the ends are not refused: both sides trim them away, as the Windows functions do.
bool canWriteSection(std::string_view section)
{
    return !section.empty() && section.find(']') == std::string_view::npos;
}

bool canWriteKey(std::string_view key)
{
    return !key.empty() && key.front() != '[' && key.front() != ';' &&
           key.find('=') == std::string_view::npos;
}

std::string encodedValue(std::string_view value)
{
    const bool needsQuotes = !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                                                hasOuterQuotes(value));
    if (needsQuotes)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// New lines follow the first line end of the text; a text without one gets LF.
std::string_view lineEndOf(std::string_view text)
{
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r')
        return "\r\n";
    return "\n";
}

// Completes the last line of `text` with a line end, so that a line appended
// after it stays a line of its own. A lone CR at the end only needs its LF.
void endLastLine(std::string &text, std::string_view lineEnd)
{
    if (text.empty() || text.ends_with('\n') || text == ByteOrderMark)
        return;
    text += text.ends_with('\r') ? std::string_view("\n") : lineEnd;
}

} // namespace

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key)
{
    ProfileValueSearch search(section, key);
    search.feed(text, true);
    return search.value();
}

ProfileValueSearch::ProfileValueSearch(std::string_view section, std::string_view key)
    : section_(trimmed(section)), key_(trimmed(key))
{}

bool ProfileValueSearch::finish(std::optional<std::string> value)
{
    value_ = std::move(value);
    return true;
}

bool ProfileValueSearch::feed(std::string_view text, bool complete)
{
    consumed_ = 0;
    std::size_t position = 0;
    if (!started_) {
        if (!complete && text.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(text))
            return false;
        started_ = true;
        position = textStart(text);
    }
    if (skipLine_) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            consumed_ = text.size();
            return complete && finish(std::nullopt);
        }
        position = newline + 1;
        skipLine_ = false;
    }
    for (;;) {
        if (!inSection_) {
            std::size_t tail = 0;
            const std::size_t start = nextBracketLine(text, position, tail);
            if (start == std::string_view::npos) {
                if (complete)
                    return finish(std::nullopt);
                skipLine_ = tail == std::string_view::npos;
                consumed_ = skipLine_ ? text.size() : tail;
                return false;
            }
            if (!mayNameSection(text, start, section_)) {
                const std::size_t newline = text.find('\n', start);
                if (newline == std::string_view::npos) {
                    skipLine_ = true;
                    consumed_ = text.size();
                    return complete && finish(std::nullopt);
                }
                position = newline + 1;
                continue;
            }
            if (!complete && !hasLineEnd(text, start)) {
                consumed_ = start;
                return false;
            }
            const Line line = lineAt(text, start);
            inSection_ = line.kind == LineKind::Section && equalsIgnoringCase(line.name, section_);
            position = line.end;
            continue;
        }
        if (!complete && !hasLineEnd(text, position)) {
            consumed_ = position;
            return false;
        }
        if (position >= text.size())
            return finish(std::nullopt);
        const Line line = lineAt(text, position);
        if (line.kind == LineKind::Section)
            return finish(std::nullopt);
        if (line.kind == LineKind::Key && equalsIgnoringCase(line.name, key_))
            return finish(unquoted(line.value));
        position = line.end;
    }
}

std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return std::nullopt;
    section = trimmed(section);
    key = trimmed(key);
    if (!canWriteSection(section) || !canWriteKey(key))
        return std::nullopt;

    const Location location = locate(text, section, key);
    const std::string_view lineEnd = lineEndOf(text);
    const std::string entry = std::string(key) + "=" + encodedValue(value);

    if (location.key) {
        const Line &line = *location.key;
        std::string result(text.substr(0, line.begin));
        result += entry;
        result += text.substr(line.contentEnd);
        return result;
    }
    if (location.section) {
        const Line &line = location.lastKeyLine;
        std::string result(text.substr(0, line.end));
        endLastLine(result, lineEnd);
        result += entry;
        result += lineEnd;
        result += text.substr(line.end);
        return result;
    }
    std::string result(text);
    endLastLine(result, lineEnd);
    result += "[" + std::string(section) + "]";
    result += lineEnd;
    result += entry;
    result += lineEnd;
    return result;
}

} // namespace platform
