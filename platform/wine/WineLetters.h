#pragma once

#include "platform/wine/DosDevices.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The mappings as drive letters in every enabled Wine prefix. What cannot be done
// in a prefix (it is skipped, its letter is held, a link cannot be made) goes to
// platform::report and never stops the others or fails the mapping itself.
namespace platform::wine {

using Prefixes = std::vector<std::filesystem::path>;

// Where a letter stands in one prefix: its state, or why the prefix is skipped.
struct PrefixLetter
{
    std::filesystem::path prefix;
    std::optional<LetterState> state; // nullopt when skipped
    std::string problem;              // the reason it is skipped
    bool operator==(const PrefixLetter &) const = default;
};

// The state of `letter` in each of `prefixes`, in their order. Changes nothing.
std::vector<PrefixLetter> letterStates(const Prefixes &prefixes,
                                       const std::filesystem::path &drives, char letter);

// After `letter` was mapped in `drives`: its link in each prefix where it is missing.
void publishLetter(const Prefixes &prefixes, const std::filesystem::path &drives, char letter);

// After `letter` was unmapped: its link removed from each prefix where it is Sorvane's.
void withdrawLetter(const Prefixes &prefixes, const std::filesystem::path &drives, char letter);

// Makes Sorvane's links in each prefix exactly `liveLetters` (upper-case letters),
// as far as their letters are free: stale links go, missing ones come.
void reconcileLetters(const Prefixes &prefixes, const std::filesystem::path &drives,
                      std::string_view liveLetters);

} // namespace platform::wine
