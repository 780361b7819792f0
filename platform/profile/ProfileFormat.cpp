/*
 * Looks up one value in two stages: first the section's header, then the key below it. feed hands
 * the search itself to lines_, for which next picks candidate lines and take judges them.
 * inSection_ switches both and is never cleared, so an object serves one lookup.
 */
#include "platform/profile/ProfileFormat.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileLines.h"

#include <utility>

namespace platform {

using namespace profile_text;

namespace {

std::string unquoted(std::string_view value)
{
    // Just one pair goes: ""a"" becomes "a", inner quotes kept.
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
    // True means settled, also for nullopt: a missing key is an answer too.
    return true;
}

bool ProfileValueSearch::feed(std::string_view text, bool complete)
{
    return lines_.feed(text, complete, *this);
}

std::size_t ProfileValueSearch::next(std::string_view text, std::size_t position,
                                     std::size_t &tail) const
{
    // Candidates only: nextKeyLine also stops at a '[' line, so take compares the names in full.
    return inSection_ ? nextKeyLine(text, position, key_, tail)
                      : nextSectionLine(text, position, section_, tail);
}

bool ProfileValueSearch::take(std::string_view, const Line &line)
{
    if (!inSection_) {
        inSection_ = line.kind == LineKind::Section && equalsIgnoringAsciiCase(line.name, section_);
        return false;
    }
    // Even a header repeating the section's name ends the search here.
    if (line.kind == LineKind::Section)
        return finish(std::nullopt);
    if (line.kind == LineKind::Key && equalsIgnoringAsciiCase(line.name, key_))
        return finish(unquoted(line.value));
    return false;
}

} // namespace platform
