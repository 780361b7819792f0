/*
 * Converts between UTF-16LE bytes and UTF-8 by way of code points, with the UTF-8 side left to
 * nextUtf8CodePoint and appendUtf8. Decoding substitutes what it cannot pair; encoding throws at
 * the first bad sequence.
 */
#include "platform/Utf16.h"

#include "platform/PlatformError.h"
#include "platform/Utf8.h"

#include <optional>
#include <vector>

namespace platform {

namespace {

void appendUtf16Le(std::string &out, char32_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

} // namespace

std::string utf16LeToUtf8(std::string_view bytes)
{
    std::vector<char16_t> units;
    // The unsigned casts keep a byte above 0x7F from being sign-extended over the other half of
    // its unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step skips
            // the low half just used.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (high || low) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string utf8ToUtf16Le(std::string_view text)
{
    std::string out;
    // Two bytes out for each byte in is the most needed, reached by ASCII.
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> c = nextUtf8CodePoint(text, i);
        if (!c)
            throw Error("the text is not UTF-8 at byte " + std::to_string(i));
        if (*c < 0x10000) {
            appendUtf16Le(out, *c);
        } else {
            // The reverse: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200, so
            // D83D DE00.
            appendUtf16Le(out, 0xD800 + ((*c - 0x10000) >> 10));
            appendUtf16Le(out, 0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

} // namespace platform
