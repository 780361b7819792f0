#pragma once

#include <QString>
#include <string_view>

namespace windowing {

// A file or folder name (or path) as one line of text, for display only: decoded
// as the system decodes file names (bytes that are not UTF-8 become U+FFFD), a
// CR or LF shown as a return mark (U+21B5). The name itself goes on as its bytes.
QString fileNameText(std::string_view name);

} // namespace windowing
