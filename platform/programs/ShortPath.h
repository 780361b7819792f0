#pragma once

#include <string>
#include <string_view>

namespace platform {

// GetShortPathName: there are no 8.3 names, so the short form is the absolute
// path of the existing file or folder, quoted by quoteArgument when it holds a
// blank, a tab or a quote, so that a command line takes it whole. The empty
// string when the path is empty or does not exist.
std::string shortPathName(std::string_view path);

} // namespace platform
