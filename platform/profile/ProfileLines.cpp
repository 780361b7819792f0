#include "platform/profile/ProfileLines.h"

#include "platform/Ascii.h"

#include <cstring>

namespace platform::profile_text {

namespace {

void classify(Line &line, std::string_view content)
{
    const std::string_view text = trimmedBlanks(content);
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
            line.name = trimmedBlanks(text.substr(1, close - 1));
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trimmedBlanks(text.substr(0, equals));
        line.value = trimmedBlanks(text.substr(equals + 1));
    } else {
        line.kind = LineKind::Junk;
    }
}

} // namespace

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool hasOuterQuotes(std::string_view value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
}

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

std::size_t nextBracketLine(std::string_view text, std::size_t position, std::size_t &tail)
{
    const char *data = text.data();
    const char *end = data + text.size();
    while (position < text.size()) {
        const char *from = data + position;
        const auto *bracket = static_cast<const char *>(std::memchr(from, '[', end - from));
        const char *lineStart = bracket ? bracket : end;
        while (lineStart > from && isAsciiBlank(lineStart[-1]))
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

bool mayNameSection(std::string_view text, std::size_t lineStart, std::string_view section)
{
    std::size_t i = lineStart;
    while (isAsciiBlank(text[i]))
        ++i;
    ++i;
    while (i < text.size() && isAsciiBlank(text[i]))
        ++i;
    if (text.size() - i < section.size())
        return true;
    if (!equalsIgnoringAsciiCase(text.substr(i, section.size()), section))
        return false;
    i += section.size();
    while (i < text.size() && isAsciiBlank(text[i]))
        ++i;
    return i >= text.size() || text[i] == ']';
}

} // namespace platform::profile_text
