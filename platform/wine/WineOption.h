#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which Wine prefixes carry the mappings as drive letters: the value of the key
// WinePrefixes in the store's [Options] section. Off unless a user sets it.
namespace platform::wine {

inline constexpr std::string_view WinePrefixesOption = "WinePrefixes";

// The word that asks for the prefixes found on this machine.
inline constexpr std::string_view AutomaticValue = "auto";

struct WinePrefixesChoice
{
    bool automatic = false;
    std::vector<std::string> folders; // as written, blanks around each dropped
    bool enabled() const { return automatic || !folders.empty(); }
    bool operator==(const WinePrefixesChoice &) const = default;
};

// Reads the option's value: "auto" (any case, blanks around it ignored) asks for
// the prefixes found; anything else is a ';'-separated list of prefix folders,
// empty items left out. An empty value turns the prefixes off. Pure.
WinePrefixesChoice parseWinePrefixesOption(std::string_view value);

} // namespace platform::wine
