#pragma once

#include <string>
#include <string_view>

namespace platform {

// The absolute, lexically normal form of `path`, without a trailing separator.
// Links are kept as they are, not resolved, so a mapping points at the folder by
// the name the user chose. Throws std::filesystem::filesystem_error only when the
// current folder cannot be read.
std::string absolutePathForm(std::string_view path);

// Whether `path` is its own absolutePathForm already: absolute, with no empty,
// "." or ".." component and no trailing separator, as nearly every path given
// is. Its components are then exactly its parts between separators. Pure.
bool isAbsolutePathForm(std::string_view path);

} // namespace platform
