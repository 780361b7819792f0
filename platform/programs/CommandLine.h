#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line by the Windows rules: blanks and tabs separate arguments,
// double quotes group (a doubled quote inside quotes is a literal quote),
// 2n backslashes before a quote are n backslashes and the quote is special,
// 2n+1 backslashes before a quote are n backslashes and a literal quote, and
// backslashes anywhere else are literal. Never fails.
std::vector<std::string> splitCommandLine(std::string_view line);

// The argument as it must stand on a command line so that splitCommandLine gives
// it back whole: unchanged when it is not empty and holds no blank, tab or quote,
// else in double quotes with its quotes and the backslashes before them escaped.
std::string quoteArgument(std::string_view argument);

} // namespace platform
