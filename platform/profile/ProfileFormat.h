#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The profile (INI) text format, on strings in memory, with the semantics of the
// Windows profile functions. Lines end in LF or CRLF. Section and key names
// compare case-insensitively (ASCII); blanks (space, tab) around section names,
// keys and values are ignored, on the lines and in the names a caller passes; one
// pair of matching quotes (" or ') around a value is dropped. A line whose first
// non-blank character is ';' is a comment; "[name]" starts a section, whatever
// follows the ']'; "key=value" splits at the first '='; any other line is ignored,
// and so are key lines before the first section. Only the first section of a name
// counts: keys of a later section with the same name are never found. Within it,
// the first of duplicate keys wins. A UTF-8 byte-order mark at the start is skipped.

// The value of `key` in `section`, whole; nullopt when the section or key is missing.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// findProfileValue over a text that arrives piece by piece, so that a reader can
// stop at the key instead of reading the whole file. Lines before the section
// are passed over by looking only for '['; the search ends at the key or at the
// end of the section.
class ProfileValueSearch
{
public:
    ProfileValueSearch(std::string_view section, std::string_view key);

    // Goes on with `text`: the bytes of the profile text that follow the ones
    // already consumed, `complete` when they run to its end. Returns true once the
    // answer is known (always when `complete`); otherwise the caller drops the
    // first consumed() bytes of `text` and calls again with the rest and more.
    bool feed(std::string_view text, bool complete);
    std::size_t consumed() const { return consumed_; }
    // The value found; nullopt when the section or the key is missing.
    const std::optional<std::string> &value() const { return value_; }

private:
    bool finish(std::optional<std::string> value);

    std::string section_;
    std::string key_;
    bool started_ = false;   // the byte-order mark has been looked for
    bool inSection_ = false; // the section's header line has been passed
    bool skipLine_ = false;  // the rest of the current line cannot matter
    std::size_t consumed_ = 0;
    std::optional<std::string> value_;
};

// `text` with `key` in `section` set to `value`, such that findProfileValue then
// returns exactly `value` for it and everything else reads as before. An existing
// key's line is rewritten as "key=value" (the caller's key) with its line end
// kept; a new key goes right after the last key line of its section (or its
// header); a new section goes at the end of the text. Every other byte is kept.
// New lines end like the text's first line (LF in a text without a line end); a
// last line without a line end gets one before anything is added after it. A
// value with blanks at either end or a matching pair of quotes around it is put
// in double quotes. Blanks around the section and key are dropped. Returns
// nullopt, refusing the write, when the section, key or value holds CR, LF or NUL,
// or the section or key is empty or cannot be read back (a key holding '=' or
// starting with '[' or ';', a section holding ']').
std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace platform
