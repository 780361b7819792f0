#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code point that starts at byte `i` of `text`, advancing `i` past it;
// nullopt, leaving `i` where it was, for bytes that are not UTF-8 there
// (overlong, a surrogate, beyond U+10FFFF, cut short, a stray continuation).
std::optional<char32_t> nextUtf8CodePoint(std::string_view text, std::size_t &i);

// Appends the UTF-8 bytes of the code point `c`.
void appendUtf8(std::string &out, char32_t c);

// The offset of the first byte of `text` that is not UTF-8, nullopt when all is.
std::optional<std::size_t> firstNonUtf8Byte(std::string_view text);

// `text` as a UTF-8 reader shows it: every byte that does not start a UTF-8
// sequence becomes U+FFFD, one each, as Qt shows a name that is not UTF-8.
std::string shownAsUtf8(std::string_view text);

} // namespace platform
