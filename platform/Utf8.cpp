/*
 * Decodes and encodes UTF-8 one code point at a time, and walks whole texts with the decoder to
 * find or replace bad bytes. The decoder moves the index only past a valid sequence; on failure it
 * still marks where that sequence began, which both walkers rely on.
 */
#include "platform/Utf8.h"

namespace platform {

// `i` must be below the size of `text`, since the lead byte is read without a check.
std::optional<char32_t> nextUtf8CodePoint(std::string_view text, std::size_t &i)
{
    const auto byte = [&](std::size_t at) {
        return static_cast<unsigned char>(text[at]);
    };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - i < length)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // `least` refuses overlong forms: C0 AF would decode to 0x2F, below the 0x80 that two bytes
    // must reach. Surrogates and values past 0x10FFFF are not code points UTF-8 may carry.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    i += length;
    return c;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9, for example, becomes C3 A9: 0xC0 with the top bits 3, then 0x80 with the low six
        // bits 0x29.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::size_t> firstNonUtf8Byte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!nextUtf8CodePoint(text, i))
            return i;
    }
    return std::nullopt;
}

std::string shownAsUtf8(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (nextUtf8CodePoint(text, i)) {
            shown.append(text.substr(start, i - start));
        } else {
            // Skipping a single byte lets decoding resume at the next valid lead, so a cut-off E3
            // 81 shows as two replacement characters.
            appendUtf8(shown, 0xFFFD);
            ++i;
        }
    }
    return shown;
}

} // namespace platform
