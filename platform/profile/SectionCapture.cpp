#include "platform/profile/SectionCapture.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileLines.h"

#include <algorithm>

namespace platform {

using namespace profile_text;

SectionCapture::SectionCapture(const std::vector<std::string_view> &sections)
{
    sections_.reserve(sections.size());
    for (const std::string_view section : sections) {
        const std::string_view name = trimmedProfileBlanks(section);
        if (indexOf(name) == None)
            sections_.push_back({name, false, {}, 0, 0});
    }
    unseen_.reserve(sections_.size());
    for (const Section &section : sections_)
        unseen_.push_back(section.name);
}

std::size_t SectionCapture::indexOf(std::string_view section) const
{
    // A pass asks with the names it gave, spelled alike: those are found by
    // their bytes before any blank or letter case is looked at.
    for (std::size_t index = 0; index < sections_.size(); ++index)
        if (sections_[index].name == section)
            return index;
    section = trimmedProfileBlanks(section);
    for (std::size_t index = 0; index < sections_.size(); ++index)
        if (equalsIgnoringAsciiCase(sections_[index].name, section))
            return index;
    return None;
}

std::optional<std::string_view> SectionCapture::find(std::size_t index, std::string_view key) const
{
    // The first of duplicate keys wins, as in a search of the section's lines.
    const Section &kept = sections_[index];
    key = trimmedProfileBlanks(key);
    // A pass reads every key of a section, one after the other: most lines are
    // told apart by their length and first letter before a comparison begins.
    const char front = key.empty() ? '\0' : lowerAscii(key.front());
    const KeyLine *const first = keys_.data() + kept.firstKey;
    for (const KeyLine *line = first; line != first + kept.keyCount; ++line)
        if (line->name.size() == key.size() &&
            (key.empty() || lowerAscii(line->name.front()) == front) &&
            equalsIgnoringAsciiCase(line->name, key))
            return line->value;
    return std::nullopt;
}

bool SectionCapture::feed(std::string_view text, bool complete)
{
    if (!open_ && unseen_.empty())
        return end();
    return lines_.feed(text, complete, *this);
}

std::size_t SectionCapture::next(std::string_view text, std::size_t position,
                                 std::size_t &tail) const
{
    return open_ ? nextHeaderLine(text, position, tail)
                 : nextSectionLine(text, position, unseen_, tail);
}

void SectionCapture::pass(std::string_view bytes)
{
    if (open_)
        open_->text.append(bytes);
}

bool SectionCapture::take(std::string_view, const Line &line)
{
    close();
    const auto unseen = std::find_if(unseen_.begin(), unseen_.end(), [&](std::string_view name) {
        return equalsIgnoringAsciiCase(name, line.name);
    });
    if (unseen != unseen_.end()) {
        open_ = &sections_[indexOf(*unseen)];
        unseen_.erase(unseen);
    }
    return !open_ && unseen_.empty() && end();
}

void SectionCapture::close()
{
    if (!open_)
        return;
    // The kept text starts after the section's header line and ends before the
    // next header: its key lines are split as a search of the whole text splits
    // them.
    const std::string_view text = open_->text;
    open_->firstKey = keys_.size();
    // Room for the slot sections of a store and what a user adds to them, so
    // that a pass's sections are split without the vector moving.
    if (keys_.empty())
        keys_.reserve(32);
    appendKeyLines(text, 0, keys_);
    for (auto key = keys_.begin() + std::ptrdiff_t(open_->firstKey); key != keys_.end(); ++key)
        if (hasOuterQuotes(key->value))
            key->value = key->value.substr(1, key->value.size() - 2);
    open_->keyCount = keys_.size() - open_->firstKey;
    open_->known = true;
    open_ = nullptr;
}

bool SectionCapture::end()
{
    close();
    for (Section &section : sections_)
        section.known = true;
    unseen_.clear();
    return true;
}

} // namespace platform
