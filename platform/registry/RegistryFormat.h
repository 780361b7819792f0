#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// Registry value types, with the numbers the registry gives them.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

// Orders key paths and value names as the registry compares them: ignoring the
// case of ASCII letters.
struct RegistryNameLess
{
    bool operator()(std::string_view left, std::string_view right) const;
    using is_transparent = void;
};

// One value as the ANSI query function hands it out: its type and its bytes.
// Text types hold UTF-8 (the ANSI code page here) with their NUL terminators.
struct RegistryValue
{
    std::uint32_t type = REG_NONE;
    std::string data;
    bool operator==(const RegistryValue &) const = default;
};

// The values of one key by name; the default value has the empty name.
using RegistryValues = std::map<std::string, RegistryValue, RegistryNameLess>;
// Every key by its full path, root included ("HKEY_LOCAL_MACHINE\SOFTWARE\..."),
// spelt as it first appears.
using RegistryHive = std::map<std::string, RegistryValues, RegistryNameLess>;

// Parses a registry export as regedit writes it: the header "REGEDIT4" or
// "Windows Registry Editor Version 5.00" as the first line that is not blank,
// in UTF-8 (with or without a byte-order mark) or UTF-16LE with a byte-order
// mark; "[key path]" lines; values "name"=..., @=... for the default value, as
// "string" (\\ and \" escaped), dword:xxxxxxxx, hex:bytes or hex(type):bytes,
// the byte lists continued over lines that end in a backslash; ';' comments.
// In a version 5.00 export the bytes of hex(1), hex(2) and hex(7) values are
// UTF-16LE and are converted to UTF-8, as the ANSI query gives them.
// Later values of the same name replace earlier ones, and a key that appears
// twice collects the values of both. Deletions ([-key], "name"=-) and lines
// that cannot be parsed are skipped, as are values under a key line that could
// not be parsed; a hex value continued past the end of the text is dropped.
// Text without a known header gives the empty hive. Never fails.
RegistryHive parseRegistryExport(std::string_view text);

} // namespace platform
