#pragma once

#include "platform/profile/StreamedLines.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The profile (INI) text format, on strings in memory, with the semantics of the
// Windows profile functions. Lines end in LF, CRLF or a lone CR (so CR CR LF is a
// line end and an empty line). Section and key names compare case-insensitively
// (ASCII); blanks (space, tab, vertical tab) around section names, keys and
// values are ignored, on the lines and in the names a caller passes; one pair of
// matching quotes (" or ') around a value is dropped. A line whose first
// non-blank character is ';' is a comment; "[name]" starts a section, whatever
// follows the ']', and "[name" without one names the section to the line's end;
// "key=value" splits at the first '='; any other line is ignored, and so are key
// lines before the first section. Only the first section of a name counts: keys
// of a later section with the same name are never found. Within it, the first of
// duplicate keys wins. A UTF-8 byte-order mark at the start is skipped.

// The value of `key` in `section`, whole; nullopt when the section or key is missing.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// findProfileValue over a text that arrives piece by piece, so that a reader can
// stop at the key instead of reading the whole file. Lines before the section
// are passed over by looking only for '[', lines of the section by their first
// characters where those tell that they are other keys; the search ends at the
// key or at the end of the section.
class ProfileValueSearch
{
public:
    // `section` and `key` are looked at, not copied: they must outlive the search.
    ProfileValueSearch(std::string_view section, std::string_view key);

    // Goes on with `text`: the bytes of the profile text that follow the ones
    // already consumed, `complete` when they run to its end. Returns true once the
    // answer is known (always when `complete`); otherwise the caller drops the
    // first consumed() bytes of `text` and calls again with the rest and more.
    bool feed(std::string_view text, bool complete);
    std::size_t consumed() const { return lines_.consumed(); }
    // The value found; nullopt when the section or the key is missing.
    const std::optional<std::string> &value() const & { return value_; }
    std::optional<std::string> value() && { return std::move(value_); }

private:
    // What the lines are searched with: only a line that may start the section,
    // or in it end it or hold the key, is split into its parts.
    friend class profile_text::StreamedLines;
    std::size_t next(std::string_view text, std::size_t position, std::size_t &tail) const;
    void pass(std::string_view) {}
    bool take(std::string_view text, const profile_text::Line &line);
    bool end() { return finish(std::nullopt); }

    bool finish(std::optional<std::string> value);

    std::string_view section_;
    std::string_view key_;
    bool inSection_ = false; // the section's header line has been passed
    profile_text::StreamedLines lines_;
    std::optional<std::string> value_;
};

} // namespace platform
