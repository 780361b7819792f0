#pragma once

#include "platform/wine/DosDevices.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The mappings as drive letters in every enabled Wine prefix. A prefix that
// cannot be served is reported (platform::report) and never stops the others or
// fails the mapping itself. Sorvane's links lead to the drives folder's links,
// except in a prefix inside a Flatpak's own folder (flatpakAppOf, with this
// process's home folder), whose sandbox cannot see the drives folder: there
// they lead to the mapped folders themselves (LetterLinks::Folder).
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

// Every letter of one prefix, read at once: their states, or why the prefix is
// skipped.
struct PrefixLetters
{
    std::filesystem::path prefix;
    std::optional<std::array<LetterState, 26>> states; // 'A' first; nullopt when skipped
    std::string problem;                               // the reason it is skipped
};

// Each of `prefixes`, in their order, opened and read once (DosDevices::letters),
// so that a refresh of every slot's state reads each prefix once. Changes nothing.
std::vector<PrefixLetters> readPrefixLetters(const Prefixes &prefixes,
                                             const std::filesystem::path &drives);

// The state of `letter` in each of `prefixes`, in their order.
std::vector<PrefixLetter> letterStates(const std::vector<PrefixLetters> &prefixes, char letter);

// The state of a slot's stored `letter` in each of `prefixes`, in their order;
// nothing when the slot has no usable letter (empty, or not one ASCII letter),
// since there is no letter to look for.
std::vector<PrefixLetter> slotLetterStates(const std::vector<PrefixLetters> &prefixes,
                                           std::string_view letter);

// The prefixes of `states`, in their order, where an entry of the prefix's own
// holds the letter: Windows programs there see that entry, never the mapping.
std::vector<std::filesystem::path> holdingPrefixes(const std::vector<PrefixLetter> &states);

// The upper-case letters of the mappings live now, read when called.
using LiveLetters = std::function<std::string()>;

// Makes Sorvane's links in each prefix exactly the letters that `live` returns,
// as far as their letters are free: a link of a letter no longer live goes, a
// live letter that the prefix lacks comes, and an entry that is not Sorvane's
// stays as it is. `live` is read under each prefix's lock, so that of two
// processes doing this at once, the later one sees what the earlier one saw.
// Each prefix that is skipped, or whose links cannot all be made or removed, is
// reported with its reason; the rest are still served. Never throws. Returns
// true when every prefix was served, false when one was reported.
bool reconcileLetters(const Prefixes &prefixes, const std::filesystem::path &drives,
                      const LiveLetters &live) noexcept;

} // namespace platform::wine
