#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

// ASCII character classes and case, independent of the locale: names in
// profile files, drive letters and command words compare by these alone.
namespace platform {

// Space and tab: the blanks that separate words and surround names and values.
constexpr bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `text` is a decimal number and nothing else (no blank, no sign but a
// minus for a signed `Number`), read into `number`.
template <typename Number> bool parseDecimal(std::string_view text, Number &number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

inline std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return lowerAscii(c); });
    return lower;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Equal bytes first: names are mostly compared with themselves, spelled alike.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// `text` without the characters at either end for which `isBlank` holds.
template <typename IsBlank>
constexpr std::string_view trimmedBy(std::string_view text, IsBlank isBlank)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// `text` without the blanks at either end.
constexpr std::string_view trimmedBlanks(std::string_view text)
{
    return trimmedBy(text, isAsciiBlank);
}

// Appends `text` to `to` with each ASCII control character, tab and line ends
// included, shown as '?': a field of a tab-separated line then keeps its line
// and its column.
inline void appendControlsShown(std::string &to, std::string_view text)
{
    const std::size_t start = to.size();
    to.append(text);
    std::replace_if(
        to.begin() + std::ptrdiff_t(start), to.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
}

// `text` as appendControlsShown shows it.
inline std::string controlsShown(std::string_view text)
{
    std::string shown;
    appendControlsShown(shown, text);
    return shown;
}

} // namespace platform
