#pragma once

#include <string>
#include <string_view>

namespace platform {

// The slot store's file name, resolved in the Windows directory.
inline constexpr std::string_view StoreFileName = "SORVTAB.ini";

// The section of the store that holds what goes beyond the slots: switches of
// the services that act on every mapping, beside the slot sections.
inline constexpr std::string_view OptionsSection = "Options";

// The value of `key` in the store's [Options] section, read like any store value;
// the empty string when the store, the section or the key is missing. Never throws.
std::string storeOption(std::string_view key);

} // namespace platform
