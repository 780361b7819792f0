#pragma once

#include "platform/wine/WineLetters.h"

#include <string>
#include <string_view>

// The words a user reads about a slot's letter in one Wine prefix, in the main
// window's tooltips. UTF-8.
namespace Module1 {

// One line: the prefix and whether `letter` (as stored) is there, held by an
// entry of the prefix's own, missing, or the prefix cannot be used.
std::string PrefixStateLine(const platform::wine::PrefixLetter &entry, std::string_view letter);

} // namespace Module1
