#include "platform/profile/ProfileFormat.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileLines.h"

#include <utility>

namespace platform {

using namespace profile_text;

namespace {

std::string unquoted(std::string_view value)
{
    if (hasOuterQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key)
{
    ProfileValueSearch search(section, key);
    search.feed(text, true);
    return std::move(search).value();
}

ProfileValueSearch::ProfileValueSearch(std::string_view section, std::string_view key)
    : section_(trimmedProfileBlanks(section)), key_(trimmedProfileBlanks(key))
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
        const std::size_t next = nextLineStart(text, 0);
        if (next == std::string_view::npos) {
            consumed_ = text.size();
            return complete && finish(std::nullopt);
        }
        position = next;
        skipLine_ = false;
    }
    for (;;) {
        // Only a line that may start the section, or in it end it or hold the
        // key, is split into its parts.
        std::size_t tail = 0;
        const std::size_t start = inSection_ ? nextKeyLine(text, position, key_, tail)
                                             : nextSectionLine(text, position, section_, tail);
        if (start == std::string_view::npos) {
            if (complete)
                return finish(std::nullopt);
            skipLine_ = tail == std::string_view::npos;
            consumed_ = skipLine_ ? text.size() : tail;
            return false;
        }
        const Line line = lineAt(text, start);
        if (!complete && !line.ended) {
            consumed_ = start;
            return false;
        }
        if (!inSection_)
            inSection_ =
                line.kind == LineKind::Section && equalsIgnoringAsciiCase(line.name, section_);
        else if (line.kind == LineKind::Section)
            return finish(std::nullopt);
        else if (line.kind == LineKind::Key && equalsIgnoringAsciiCase(line.name, key_))
            return finish(unquoted(line.value));
        position = line.end;
    }
}

} // namespace platform
