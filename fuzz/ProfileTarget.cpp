// The profile reader and writer on any text and any names. Input: section, key,
// value and text separated by 0x01; an input without three separators is a text
// that is only read. Properties: a read gives the same value every time, and
// writing back what was read changes nothing that reads; the sections kept from
// the text fed piece by piece read as the whole text does; a write is refused
// exactly when its contract says so; after an accepted write the key reads back
// exactly, every other section and key reads as before, and writing the same
// value again changes no byte.
#include "fuzz/Property.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFormat.h"
#include "platform/profile/SectionCapture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using fuzzing::require;
using platform::findProfileValue;
using platform::setProfileValue;

namespace {

using Name = std::pair<std::string, std::string>; // section, key

constexpr std::size_t MaxNames = 256;
constexpr std::size_t MaxWriteBacks = 8;

// The blanks around a name: space, tab and vertical tab, as Windows drops them.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The same name with the case of every ASCII letter swapped: it must find the
// same entry.
std::string caseSwapped(std::string_view name)
{
    std::string swapped(name);
    for (char &c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return swapped;
}

// Every section and key a text seems to name, found by a reading of its own
// rather than the reader's, so that a key the reader misses is still asked for.
void collectNames(std::string_view text, std::vector<Name> &names)
{
    std::string_view section;
    bool inSection = false;
    while (!text.empty() && names.size() < MaxNames) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.starts_with('[')) {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos) {
                section = line.substr(1, close - 1);
                inSection = true;
            }
        } else if (const std::size_t equals = line.find('=');
                   inSection && !line.starts_with(';') && equals != std::string_view::npos) {
            names.emplace_back(std::string(section), std::string(line.substr(0, equals)));
        }
    }
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What the writer's contract refuses.
bool refused(std::string_view section, std::string_view key, std::string_view value)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return true;
    section = trimmed(section);
    key = trimmed(key);
    return section.empty() || section.find(']') != std::string_view::npos || key.empty() ||
           key.starts_with('[') || key.starts_with(';') || key.find('=') != std::string_view::npos;
}

// Every name of `names` reads the same in `after` as in `before`, except `written`.
void requireSameReads(std::string_view before, std::string_view after,
                      const std::vector<Name> &names, const Name *written, std::string_view what)
{
    for (const auto &[section, key] : names) {
        if (written && sameName(section, written->first) && sameName(key, written->second))
            continue;
        require(findProfileValue(before, section, key) == findProfileValue(after, section, key),
                what);
    }
}

void checkReads(std::string_view text, const std::vector<Name> &names)
{
    std::size_t writeBacks = 0;
    for (const Name &name : names) {
        const auto &[section, key] = name;
        const std::optional<std::string> value = findProfileValue(text, section, key);
        require(value == findProfileValue(text, section, key), "a re-read differs from the read");
        require(value == findProfileValue(text, caseSwapped(section), caseSwapped(key)),
                "the case of a name changes what it reads");
        if (!value || writeBacks == MaxWriteBacks)
            continue;
        ++writeBacks;
        const std::optional<std::string> rewritten = setProfileValue(text, section, key, *value);
        require(rewritten.has_value() == !refused(section, key, *value),
                "writing back a value read is refused, or accepted, against the contract");
        if (rewritten)
            requireSameReads(text, *rewritten, names, nullptr,
                             "writing back a value read changes what reads");
    }
}

// The sections of `names` kept from `text` given in pieces, as a file is read,
// answer every name as a search of the whole text does.
void checkKeptSections(std::string_view text, const std::vector<Name> &names)
{
    std::vector<std::string_view> sections;
    for (const auto &[section, key] : names)
        sections.push_back(section);
    platform::SectionCapture capture(sections);
    const std::size_t piece = 1 + text.size() % 13;
    std::string pending;
    std::size_t offset = 0;
    for (bool done = false; !done;) {
        const std::string_view next = text.substr(offset, piece);
        offset += next.size();
        pending += next;
        done = capture.feed(pending, offset >= text.size());
        pending.erase(0, done ? 0 : capture.consumed());
    }
    for (const auto &[section, key] : names) {
        const std::size_t index = capture.indexOf(section);
        require(capture.knows(index), "a kept section is not known at the end of the text");
        require(capture.find(index, key) == findProfileValue(text, section, key),
                "a kept section reads otherwise than the whole text");
    }
}

void checkWrite(std::string_view text, std::string_view section, std::string_view key,
                std::string_view value, std::vector<Name> names)
{
    const std::optional<std::string> written = setProfileValue(text, section, key, value);
    require(written.has_value() == !refused(section, key, value),
            "a write is refused, or accepted, against the contract");
    if (!written)
        return;
    require(findProfileValue(*written, section, key) == value,
            "the written key reads back changed");
    require(findProfileValue(*written, caseSwapped(section), caseSwapped(key)) == value,
            "the written key reads back changed under another case");
    collectNames(*written, names);
    const Name name{std::string(section), std::string(key)};
    requireSameReads(text, *written, names, &name, "a write changes another section or key");
    require(setProfileValue(*written, section, key, value) == written,
            "writing the same value again changes the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string_view> parts = fuzzing::fields(input, 4);
    const std::string_view text = parts.back();
    std::vector<Name> names;
    collectNames(text, names);
    checkReads(text, names);
    checkKeptSections(text, names);
    if (parts.size() == 4) {
        names.emplace_back(std::string(parts[0]), std::string(parts[1]));
        checkWrite(text, parts[0], parts[1], parts[2], std::move(names));
    }
    return 0;
}
