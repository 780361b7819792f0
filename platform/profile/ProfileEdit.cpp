#include "platform/profile/ProfileEdit.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileLines.h"

#include <optional>

// The editor lives apart from the reader so that a program that only reads the
// store (the restorer) carries no code that produces a new text.
namespace platform {

using namespace profile_text;

namespace {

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
        const std::size_t start = nextSectionLine(text, position, section, tail);
        if (start == std::string_view::npos)
            return location;
        const Line line = lineAt(text, start);
        if (line.kind == LineKind::Section && equalsIgnoringAsciiCase(line.name, section)) {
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
            if (!location.key && equalsIgnoringAsciiCase(line.name, key))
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
    const bool needsQuotes =
        !value.empty() &&
        (isProfileBlank(value.front()) || isProfileBlank(value.back()) || hasOuterQuotes(value));
    if (needsQuotes)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// New lines follow the first line end of the text; a text without one gets LF.
std::string_view lineEndOf(std::string_view text)
{
    const std::size_t next = nextLineStart(text, 0);
    if (next == std::string_view::npos)
        return "\n";
    const std::string_view firstLine = text.substr(0, next);
    if (firstLine.ends_with("\r\n"))
        return "\r\n";
    return firstLine.ends_with('\r') ? "\r" : "\n";
}

// Completes the last line of `text` with a line end, so that a line appended
// after it stays a line of its own. A text that holds only a byte-order mark
// gets one too: a reader that takes the mark for text would otherwise see it on
// the first line and miss the section there. A CR at the end already ends the
// line; before a CRLF text's new lines it only needs its LF.
void endLastLine(std::string &text, std::string_view lineEnd)
{
    if (text.empty() || text.ends_with('\n'))
        return;
    if (text.ends_with('\r')) {
        if (lineEnd == "\r\n")
            text += '\n';
        return;
    }
    text += lineEnd;
}

} // namespace

std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return std::nullopt;
    section = trimmedProfileBlanks(section);
    key = trimmedProfileBlanks(key);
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
