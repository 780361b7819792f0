#include "platform/ProfileFormat.h"

#include <algorithm>
#include <vector>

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

std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t position = text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
    while (position < text.size()) {
        Line line;
        line.begin = position;
        const std::size_t newline = text.find('\n', position);
        line.end = newline == std::string_view::npos ? text.size() : newline + 1;
        line.contentEnd = newline == std::string_view::npos ? text.size() : newline;
        if (line.contentEnd > line.begin && text[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        classify(line, text.substr(line.begin, line.contentEnd - line.begin));
        lines.push_back(line);
        position = line.end;
    }
    return lines;
}

// Where `section` and `key` stand in a text. Only the first section of a name
// counts, as in the Windows functions: keys of a later duplicate are never seen,
// and writes go to the first one.
struct Location
{
    std::optional<std::size_t> section; // index of the section's header line
    std::optional<std::size_t> key;     // index of the key's first line in it
    std::size_t lastKeyLine = 0;        // last key line of the section, or its header
};

Location locate(const std::vector<Line> &lines, std::string_view section, std::string_view key)
{
    Location location;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.kind == LineKind::Section) {
            if (location.section)
                break;
            if (equalsIgnoringCase(line.name, section)) {
                location.section = i;
                location.lastKeyLine = i;
            }
        } else if (line.kind == LineKind::Key && location.section) {
            location.lastKeyLine = i;
            if (!location.key && equalsIgnoringCase(line.name, key))
                location.key = i;
        }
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
    const std::vector<Line> lines = splitLines(text);
    const Location location = locate(lines, trimmed(section), trimmed(key));
    if (!location.key)
        return std::nullopt;
    std::string_view value = lines[*location.key].value;
    if (hasOuterQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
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

    const std::vector<Line> lines = splitLines(text);
    const Location location = locate(lines, section, key);
    const std::string_view lineEnd = lineEndOf(text);
    const std::string entry = std::string(key) + "=" + encodedValue(value);

    if (location.key) {
        const Line &line = lines[*location.key];
        std::string result(text.substr(0, line.begin));
        result += entry;
        result += text.substr(line.contentEnd);
        return result;
    }
    if (location.section) {
        const Line &line = lines[location.lastKeyLine];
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
