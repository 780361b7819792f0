#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The profile (INI) text format, on strings in memory, with the semantics of the
// Windows profile functions: section and key names compare case-insensitively
// (ASCII), blanks around names and values are ignored, one pair of matching
// quotes around a value is dropped, lines starting with ';' are comments, and the
// first of duplicate sections or keys wins. A UTF-8 byte-order mark is skipped.

// The value of `key` in `section`, whole; nullopt when the section or key is missing.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// `text` with `key` in `section` set to `value`: an existing value is replaced in
// place, a new key goes right after the last key line of its section, a new
// section at the end of the text. Every other byte is kept; new lines use the
// line end the text already uses (LF in an empty text). A value that would not
// read back as written is put in double quotes. Returns nullopt, refusing the
// write, when the section, key or value holds CR, LF or NUL, or the section or
// key is empty or cannot be expressed (a key holding '=' or starting with '[' or
// ';', a section holding ']').
std::optional<std::string> setProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace platform
