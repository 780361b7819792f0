#pragma once

#include "platform/wine/WineLetters.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The words a user reads about a slot's letter in one Wine prefix, in the main
// window's tooltips. UTF-8.
namespace Module1 {

// One line: the prefix and whether `letter` (as stored) is there, held by an
// entry of the prefix's own, missing, or the prefix cannot be used.
std::string PrefixStateLine(const platform::wine::PrefixLetter &entry, std::string_view letter);

// One line for a live slot whose letter `holders` hold with entries of their
// own: the Windows programs there do not reach the mapping, another letter would.
std::string UnreachedLine(const std::vector<std::filesystem::path> &holders,
                          std::string_view letter);

} // namespace Module1
