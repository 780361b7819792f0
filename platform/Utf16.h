#pragma once

#include <string>
#include <string_view>

namespace platform {

// The byte-order mark of UTF-16LE text, as Windows' "Unicode" files start.
inline constexpr std::string_view Utf16LeByteOrderMark = "\xFF\xFE";

// UTF-16LE to UTF-8; an unpaired surrogate becomes U+FFFD and an odd last byte
// is dropped, so that no input can make the conversion fail.
std::string utf16LeToUtf8(std::string_view bytes);

// UTF-8 to UTF-16LE. Throws platform::Error when `text` is not valid UTF-8.
std::string utf8ToUtf16Le(std::string_view text);

} // namespace platform
