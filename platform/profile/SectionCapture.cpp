#include "platform/profile/SectionCapture.h"

#include "platform/Ascii.h"
#include "platform/profile/ProfileLines.h"

#include <algorithm>

namespace platform {

using namespace profile_text;

SectionCapture::SectionCapture(const std::vector<std::string_view> &sections)
{
    // Reserved whole, so that the names that unseen_ refers to never move.
    sections_.reserve(sections.size());
    for (const std::string_view section : sections) {
        const std::string_view name = trimmedProfileBlanks(section);
        if (indexOf(name) == None)
            sections_.push_back({std::string(name), false, {}, {}});
    }
    for (const Section &section : sections_)
        unseen_.push_back(section.name);
}

std::size_t SectionCapture::indexOf(std::string_view section) const
{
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
    const std::string_view text = kept.text;
    key = trimmedProfileBlanks(key);
    for (const Key &line : kept.keys) {
        if (equalsIgnoringAsciiCase(text.substr(line.name, line.nameSize), key)) {
            std::string_view value = text.substr(line.value, line.valueSize);
            if (hasOuterQuotes(value))
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

void SectionCapture::keep(std::string_view bytes)
{
    if (open_)
        open_->text.append(bytes);
}

void SectionCapture::close()
{
    if (!open_)
        return;
    // The kept text starts with the section's header and ends before the next
    // header: its key lines are split as a search of the whole text splits them.
    const std::string_view text = open_->text;
    for (std::size_t position = lineAt(text, 0).end; position < text.size();) {
        const Line line = lineAt(text, position);
        if (line.kind == LineKind::Section)
            break;
        if (line.kind == LineKind::Key)
            open_->keys.push_back({std::size_t(line.name.data() - text.data()), line.name.size(),
                                   std::size_t(line.value.data() - text.data()),
                                   line.value.size()});
        position = line.end;
    }
    open_->known = true;
    open_ = nullptr;
}

bool SectionCapture::finish()
{
    close();
    for (Section &section : sections_)
        section.known = true;
    unseen_.clear();
    return true;
}

bool SectionCapture::feed(std::string_view text, bool complete)
{
    consumed_ = 0;
    std::size_t position = 0;
    if (!started_) {
        if (!complete && text.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(text))
            return false;
        started_ = true;
        position = textStart(text);
    }
    if (inLine_) {
        const std::size_t next = nextLineStart(text, 0);
        if (next == std::string_view::npos) {
            keep(text);
            consumed_ = text.size();
            return complete && finish();
        }
        keep(text.substr(0, next));
        position = next;
        inLine_ = false;
    }
    for (;;) {
        if (!open_ && unseen_.empty())
            return finish();
        // A section being kept ends at any header; outside one, only a header
        // that may start a section yet to be kept matters.
        std::size_t tail = 0;
        const std::size_t header = open_ ? nextHeaderLine(text, position, tail)
                                         : nextSectionLine(text, position, unseen_, tail);
        if (header == std::string_view::npos) {
            if (complete) {
                keep(text.substr(position));
                return finish();
            }
            inLine_ = tail == std::string_view::npos;
            consumed_ = inLine_ ? text.size() : tail;
            keep(text.substr(position, consumed_ - position));
            return false;
        }
        keep(text.substr(position, header - position));
        const Line line = lineAt(text, header);
        if (!complete && !line.ended) {
            consumed_ = header;
            return false;
        }
        close();
        const auto unseen =
            std::find_if(unseen_.begin(), unseen_.end(), [&](std::string_view name) {
                return equalsIgnoringAsciiCase(name, line.name);
            });
        if (unseen != unseen_.end()) {
            open_ = &sections_[indexOf(*unseen)];
            unseen_.erase(unseen);
        }
        keep(text.substr(header, line.end - header));
        position = line.end;
    }
}

} // namespace platform
