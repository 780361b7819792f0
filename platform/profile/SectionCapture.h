#pragma once

#include "platform/profile/StreamedLines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The few sections of a profile text that a pass asks for, kept from the text
// as it arrives piece by piece: the first section of each name given, from its
// header line up to the next header line, and nothing else of the text, so that
// a large file is read through once and never held whole. Every value looked up
// in a kept section is exactly findProfileValue's on the whole text.
class SectionCapture
{
public:
    // `sections`: the names of the sections to keep, compared as section names
    // are (blanks around them dropped, ASCII letter case ignored). The names are
    // looked at, not copied: they must outlive the capture.
    explicit SectionCapture(const std::vector<std::string_view> &sections);
    SectionCapture(const SectionCapture &) = delete;
    SectionCapture &operator=(const SectionCapture &) = delete;

    static constexpr std::size_t None = std::size_t(-1);

    // Which of the sections kept `section` names, in the order given; None when
    // it names none of them.
    std::size_t indexOf(std::string_view section) const;

    // Goes on with `text`, the bytes of the profile text that follow those
    // consumed so far, `complete` when they run to its end. Returns true once
    // every kept section is known (always when `complete`); otherwise the caller
    // drops the first consumed() bytes of `text` and calls again with the rest
    // and more.
    bool feed(std::string_view text, bool complete);
    std::size_t consumed() const { return lines_.consumed(); }

    // Whether the text read so far tells all of the kept section `index`: its
    // section ended, or the text did.
    bool knows(std::size_t index) const { return sections_[index].known; }

    // The value of `key` in the kept section `index`, one that knows() holds,
    // whole, as long as this capture lives; nullopt when the section or the key
    // is missing.
    std::optional<std::string_view> find(std::size_t index, std::string_view key) const;

private:
    // What the lines are searched with: a section being kept ends at any header;
    // outside one, only a header that may start a section yet to be kept matters.
    friend class profile_text::StreamedLines;
    std::size_t next(std::string_view text, std::size_t position, std::size_t &tail) const;
    void pass(std::string_view bytes);
    bool take(std::string_view text, const profile_text::Line &line);
    bool end();

    struct Section
    {
        std::string_view name; // trimmed
        bool known = false;
        std::string text; // its lines after the header line, as far as read
        // Its key lines in keys_, in order, once it is known.
        std::size_t firstKey = 0, keyCount = 0;
    };

    void close();

    // Reserved whole and never grown, so that the texts that keys_ refers to
    // never move (a short one lives inside its Section).
    std::vector<Section> sections_;
    std::vector<std::string_view> unseen_; // names of the sections whose header is yet to come
    // The key lines of every section known, one section after the other, each
    // value with one pair of outer quotes dropped.
    std::vector<profile_text::KeyLine> keys_;
    Section *open_ = nullptr; // the section whose lines are being read
    profile_text::StreamedLines lines_;
};

} // namespace platform
