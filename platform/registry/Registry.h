#pragma once

#include "platform/registry/RegistryFormat.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// A key handle, 32 bits wide as the registry's callers hold it.
using RegistryHandle = std::uint32_t;
inline constexpr RegistryHandle HKEY_LOCAL_MACHINE = 0x80000002;

// The results of the registry functions, with the registry's numbers.
using RegistryResult = long;
inline constexpr RegistryResult ERROR_SUCCESS = 0;
inline constexpr RegistryResult ERROR_FILE_NOT_FOUND = 2;
inline constexpr RegistryResult ERROR_ACCESS_DENIED = 5;
inline constexpr RegistryResult ERROR_INVALID_HANDLE = 6;
inline constexpr RegistryResult ERROR_INVALID_PARAMETER = 87;
inline constexpr RegistryResult ERROR_MORE_DATA = 234;

// Access rights. The stand-in is read-only: it grants nothing beyond KEY_READ.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_NOTIFY = 0x0010;
inline constexpr std::uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr std::uint32_t READ_CONTROL = 0x20000;
inline constexpr std::uint32_t KEY_READ =
    READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

// The file that holds HKEY_LOCAL_MACHINE: "system.reg" in the Windows directory,
// in the registry export format (see parseRegistryExport).
std::filesystem::path registryFilePath();

// RegOpenKeyEx: opens `subKey` (a path of key names separated by backslashes,
// compared ignoring case; empty for the root itself) under `root` and sets
// `*result` to a handle for regQueryValueEx and regCloseKey. The hive is read
// from registryFilePath() at every open; without that file it holds one key,
// "SOFTWARE\Microsoft\Shared Tools\MSINFO", whose "PATH" names the first
// system-information program found in an absolute folder of $PATH, and nothing
// when there is none. The handle keeps the values as they were at the open.
// Returns ERROR_SUCCESS; ERROR_INVALID_HANDLE for a root other than
// HKEY_LOCAL_MACHINE; ERROR_INVALID_PARAMETER for options other than 0 or a null
// `result`; ERROR_ACCESS_DENIED for access beyond KEY_READ or when the file
// exists but cannot be read; ERROR_FILE_NOT_FOUND when the key does not exist.
// A key exists when the hive names it or a key below it. Never throws.
RegistryResult regOpenKeyEx(RegistryHandle root, std::string_view subKey, std::uint32_t options,
                            std::uint32_t access, RegistryHandle *result);

// RegQueryValueEx (ANSI): the value `valueName` (ignoring case; empty for the
// default value) of an open key. Sets `*type` when `type` is not null. With
// `data` null, sets `*dataSize` to the value's size in bytes; else `*dataSize`
// gives the buffer's size: a value that fits is copied and `*dataSize` set to
// its size, a larger one leaves the buffer alone, sets `*dataSize` to the size
// needed and returns ERROR_MORE_DATA. Text values come with their NUL.
// Returns ERROR_SUCCESS; ERROR_INVALID_HANDLE for a handle that is not open;
// ERROR_FILE_NOT_FOUND when the key has no such value; ERROR_INVALID_PARAMETER
// when `data` is given without `dataSize`. Never throws.
RegistryResult regQueryValueEx(RegistryHandle key, std::string_view valueName, std::uint32_t *type,
                               unsigned char *data, std::uint32_t *dataSize);

// RegCloseKey: releases a handle of regOpenKeyEx. Returns ERROR_SUCCESS, or
// ERROR_INVALID_HANDLE for a handle that is not open. Never throws.
RegistryResult regCloseKey(RegistryHandle key);

} // namespace platform
