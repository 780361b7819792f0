#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The profile text format of ProfileFormat.h, edited.

// `text` with `key` in `section` set to `value`, such that findProfileValue then
// returns exactly `value` for it and everything else reads as before. An existing
// key's line is rewritten as "key=value" (the caller's key) with its line end
// kept; a new key goes right after the last key line of its section (or its
// header); a new section goes at the end of the text. Every other byte is kept.
// New lines end like the text's first line (LF, CRLF or CR; LF in a text without
// a line end); a last line without a line end gets one before anything is added
// after it, and so does a text that holds only a byte-order mark. A
// value with blanks at either end or a matching pair of quotes around it is put
// in double quotes. Blanks around the section and key are dropped. Returns
// nullopt, refusing the write, when the section, key or value holds CR, LF or NUL,
// or the section or key is empty or cannot be read back (a key holding '=' or
// starting with '[' or ';', a section holding ']').
std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace platform
